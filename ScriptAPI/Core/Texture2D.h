#pragma once
// QuarnEngine.Texture2D: a 2D texture made by script code, readable (its pixels kept in memory): its
// size, its format, and ReadPixels, which copies a rectangle of the active render target into its
// first image. A destroyed texture raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Texture.h"

#include <cstdint>

namespace QuarnEngine
{
class Texture2D : public Texture
{
    SCRIPT_CLASS(Texture2D, Texture)

public:
    // A texture the engine refuses (size or format) raises ArgumentException.
    void Ctor(int32_t width, int32_t height, TextureFormat format, bool mipChain);

    int32_t get_width();
    int32_t get_height();
    TextureFormat get_format();
    // The source rectangle in the active target's pixels, rows from the bottom; written at (destX, destY).
    void ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps);
    void ReadPixels(Rect source, int32_t destX, int32_t destY);
};
} // namespace QuarnEngine
