#pragma once
// Texel copies between textures on the device, without shaders: a whole texture, every mip of one
// element, one element and mip, or a rectangle of one. Elements are a texture's images (a 2D
// texture's one, a cube's six faces, an array's slices, a volume's depth slices). Where both
// textures keep readable CPU pixels, the same copy is made on them so later reads see it. Every
// refused call logs one "Graphics.CopyTexture ..." message and returns false, changing nothing.
// ConvertTexture converts one element through a drawn temporary (see below). Main thread; the
// device calls go to the main-thread device.
#include <cstdint>

class RenderTexture;
class Texture;

bool CopyTexture(Texture* src, Texture* dst);
bool CopyTexture(Texture* src, int32_t srcElement, Texture* dst, int32_t dstElement);
bool CopyTexture(Texture* src, int32_t srcElement, int32_t srcMip, Texture* dst, int32_t dstElement, int32_t dstMip);
bool CopyTexture(Texture* src, int32_t srcElement, int32_t srcMip, int32_t srcX, int32_t srcY, int32_t srcWidth,
                 int32_t srcHeight, Texture* dst, int32_t dstElement, int32_t dstMip, int32_t dstX, int32_t dstY);

// The images a copy addresses: 1 for a 2D texture, 6 for a cubemap, the slices, faces or depth of
// the other kinds, a render texture's own count.
int32_t GetTextureElementCount(const Texture& texture);

// Draws the source into the temporary render texture of a conversion: face -1 the whole 2D source
// into slice 0; 0 to 5 that face of a cube source into the same face.
using TextureConversionDraw = void (*)(Texture& source, RenderTexture& destination, int32_t face);
// Null removes it; without a draw, conversion counts as unsupported on the device.
void SetTextureConversionDraw(TextureConversionDraw draw);
// Converts srcElement of src into dstElement of dst (a texture, not a render texture), all mips
// when dst has mips; the device side only (readable CPU pixels are not converted).
bool ConvertTexture(Texture* src, int32_t srcElement, Texture* dst, int32_t dstElement);
