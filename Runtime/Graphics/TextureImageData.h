#pragma once
// One mip of one image of a texture's pixels extracted into an image of another size or format:
// crunched data is unpacked first, compressed data decoded into a temporary image, and the result
// blitted into the destination. The pixels come from a SharedTextureData or from a view over
// memory the caller owns. Works only on the memory handed to it; any thread.
#include "Runtime/Graphics/Image/ImageRowJob.h"

#include <cstdint>

class SharedTextureData;

// The description of a SharedTextureData over memory it does not own.
struct TextureImageView
{
    const uint8_t* data = nullptr;
    uint64_t imageSize = 0; // bytes of one image with all its mips; crunched data: the container's
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageCount = 0;
    int32_t format = 0;
    int32_t mipCount = 0;

    // Level `mip` of image `image` (no format test: compressed levels come back as their blocks).
    ImageReference GetImageReference(int32_t image, int32_t mip) const;
};

// Extracts mip 0, or with matchMip the mip nearest the destination's size, of image `image` into
// dst with the blit mode (BlitMode). Mode 0 copies the overlap and repeats the last copied column
// and row into the rest of the destination. False when crunched data fails to unpack ("Decrunching
// failed.", dst unchanged) or the compressed format has no decoder.
bool ExtractTextureMip(const TextureImageView& source, const ImageReference& dst, int32_t blitMode, bool matchMip,
                       int32_t image);
bool ExtractTextureMip(const SharedTextureData& source, const ImageReference& dst, int32_t blitMode, bool matchMip,
                       int32_t image);

// max(0, over both axes, log2 of the source size minus log2 of the destination size, each size
// rounded up to a power of two).
int32_t GetMipLevelForSize(int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight);
// Repeats each row's last copied pixel to the row's end and the last copied row into the rows below.
void PadImageBorder(const ImageReference& image, int32_t copiedWidth, int32_t copiedHeight);
// The format a compressed format decodes to: RGBAFloat for HDR ASTC, RGBA32 otherwise.
int32_t GetDecompressedTextureFormat(int32_t format);
