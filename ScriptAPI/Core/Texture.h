#pragma once
// QuarnEngine.Texture: the script face every texture kind derives from. Its engine object is the
// native texture the derived class makes; the sampling settings go straight to it, which re-applies
// its sampler state when one changes. Main thread.
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
enum class FilterMode : int32_t
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};

enum class TextureWrapMode : int32_t
{
    Repeat = 0,
    Clamp = 1,
    Mirror = 2,
    MirrorOnce = 3,
};

class Texture : public Object
{
    SCRIPT_CLASS(Texture, Object)

public:
    FilterMode get_filterMode();
    void set_filterMode(FilterMode value);
    // The horizontal wrap mode; setting it sets all three.
    TextureWrapMode get_wrapMode();
    void set_wrapMode(TextureWrapMode value);
    // Stored as given (no clamp).
    void set_anisoLevel(int32_t value);
    // The size of the texture's data in pixels, whatever its kind.
    int32_t get_width() { return GetDataWidth(); }
    int32_t get_height() { return GetDataHeight(); }
    int32_t GetDataWidth();
    int32_t GetDataHeight();
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::FilterMode)
SCRIPT_ENUM(QuarnEngine::TextureWrapMode)
