#pragma once
// QuarnEngine.Texture2D: a 2D texture made by script code, readable (its pixels kept in memory): its
// size, its format, its pixels (single ones, rectangles, whole levels as 32-bit colours, bilinear
// samples), Apply, which uploads them, Resize, ReadPixels, which copies a rectangle of the active
// render target into its first image, and the engine's white texture. GetPixels, GetPixels32 and
// SetPixels32 of a texture that keeps no pixels raise the "not readable" exception; a destroyed
// texture raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Color.h"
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

    bool get_isReadable();
    static ScriptRuntime::Ref<Texture2D> get_whiteTexture();
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void Apply(bool updateMipmaps);
    void Apply();
    void SetPixel(int32_t x, int32_t y, Color color);
    Color GetPixelBilinear(float u, float v);
    ScriptRuntime::Ref<System::Array<Color>> GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                                       int32_t miplevel);
    ScriptRuntime::Ref<System::Array<Color>> GetPixels(int32_t miplevel);
    ScriptRuntime::Ref<System::Array<Color>> GetPixels();
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                   ScriptRuntime::Ref<System::Array<Color>> colors, int32_t miplevel);
    void SetPixels(ScriptRuntime::Ref<System::Array<Color>> colors, int32_t miplevel);
    void SetPixels(ScriptRuntime::Ref<System::Array<Color>> colors);
    ScriptRuntime::Ref<System::Array<Color32>> GetPixels32(int32_t miplevel);
    // A copy of the CPU pixels (every mip); empty without them.
    ScriptRuntime::Ref<System::Array<uint8_t>> GetRawTextureData();
    ScriptRuntime::Ref<System::Array<Color32>> GetPixels32();
    void SetPixels32(ScriptRuntime::Ref<System::Array<Color32>> colors, int32_t miplevel);
    void SetPixels32(ScriptRuntime::Ref<System::Array<Color32>> colors);
    bool Resize(int32_t width, int32_t height);
};
} // namespace QuarnEngine
