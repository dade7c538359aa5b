#pragma once
// QuarnEngine.QualitySettings: the current quality level (chosen by index, remembered in the player
// preferences) and its shadow, anti-aliasing and synchronisation values, the level names and the
// colour space. Every value is read afresh from the engine. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
enum class ShadowQuality : int32_t
{
    Disable = 0,
    HardOnly = 1,
    All = 2,
};

enum class ShadowResolution : int32_t
{
    Low = 0,
    Medium = 1,
    High = 2,
    VeryHigh = 3,
};

enum class ShadowProjection : int32_t
{
    CloseFit = 0,
    StableFit = 1,
};

enum class ColorSpace : int32_t
{
    Uninitialized = -1,
    Gamma = 0,
    Linear = 1,
};

class QualitySettings : public System::Object
{
    SCRIPT_CLASS(QualitySettings, System::Object)

public:
    // Applies the expensive changes (anti-aliasing, synchronisation) too.
    static void SetQualityLevel(int32_t index);
    // The index is clamped to the levels.
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges);
    static int32_t GetQualityLevel();
    static ScriptRuntime::Ref<System::Array<System::String>> get_names();
    static ShadowQuality get_shadows();
    static void set_shadows(ShadowQuality value);
    static ShadowProjection get_shadowProjection();
    static void set_shadowProjection(ShadowProjection value);
    static ShadowResolution get_shadowResolution();
    static void set_shadowResolution(ShadowResolution value);
    static int32_t get_vSyncCount();
    static void set_vSyncCount(int32_t value);
    static int32_t get_antiAliasing();
    static void set_antiAliasing(int32_t value);
    static ColorSpace get_activeColorSpace();
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::ShadowQuality)
SCRIPT_ENUM(QuarnEngine::ShadowResolution)
SCRIPT_ENUM(QuarnEngine::ShadowProjection)
SCRIPT_ENUM(QuarnEngine::ColorSpace)
