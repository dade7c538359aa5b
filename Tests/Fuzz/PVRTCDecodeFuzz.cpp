// The PVRTC decoder on any bytes: the first byte picks one of the four PVRTC formats, the next two
// the width and height (1 to 64); the rest is block data, used only when it holds the whole block
// layout. The decode succeeds, writes only the image's pixels of a wider destination, and leaves
// the bytes past the destination alone.
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace PVRTCDecodeFuzz
{
constexpr int32_t kFormats[] = {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4,
                                kTexFormatPVRTC_RGBA4};
constexpr uint8_t kGuard = 0xA5;
constexpr int32_t kExtraColumns = 3;

void Check(bool condition)
{
    if (!condition)
        abort();
}
} // namespace PVRTCDecodeFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PVRTCDecodeFuzz;
    if (size < 3)
        return 0;
    const int32_t format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int32_t width = data[1] % 64 + 1;
    const int32_t height = data[2] % 64 + 1;
    const size_t needed = CalculateImageSize(width, height, format);
    if (size - 3 < needed)
        return 0;
    // Exactly the block bytes on the heap, so a read past them is caught.
    std::vector<uint8_t> blocks(data + 3, data + 3 + needed);
    const int32_t dstWidth = width + kExtraColumns;
    const size_t bytes = static_cast<size_t>(dstWidth) * height * 4;
    std::vector<uint8_t> rgba(bytes + 16, kGuard);
    Check(DecompressNativeTextureFormat(format, kTexFormatRGBA32, width, height, blocks.data(), dstWidth, height,
                                        rgba.data()));
    for (size_t i = bytes; i < rgba.size(); ++i)
        Check(rgba[i] == kGuard);
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = width; x < dstWidth; ++x)
        {
            for (int c = 0; c < 4; ++c)
                Check(rgba[(static_cast<size_t>(y) * dstWidth + x) * 4 + c] == kGuard);
        }
    }
    return 0;
}
