// The ETC and EAC block decoders on any bytes: the first byte picks the source format and the
// destination (its narrow form or RGBA32), the next two the width and height (1 to 64); the rest is
// block data, used only when it holds every block. Both destinations decode, never write past the
// image and agree channel for channel.
#include "Runtime/Graphics/Image/ETCDecoder.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ETCDecodeFuzz
{
struct Pair
{
    int32_t source, narrow;
};
constexpr Pair kPairs[] = {{kTexFormatETC_RGB4, kTexFormatRGB565},     {kTexFormatETC2_RGB, kTexFormatRGB565},
                           {kTexFormatETC2_RGBA1, kTexFormatRGBA4444}, {kTexFormatETC2_RGBA8, kTexFormatRGBA4444},
                           {kTexFormatEAC_R, kTexFormatR8},            {kTexFormatEAC_RG, kTexFormatRG16}};
constexpr uint8_t kGuard = 0xA5;

void Check(bool condition)
{
    if (!condition)
        abort();
}
} // namespace ETCDecodeFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ETCDecodeFuzz;
    if (size < 3)
        return 0;
    const Pair pair = kPairs[data[0] % (sizeof(kPairs) / sizeof(kPairs[0]))];
    const int32_t width = data[1] % 64 + 1;
    const int32_t height = data[2] % 64 + 1;
    const size_t needed = CalculateImageSize(width, height, pair.source);
    if (size - 3 < needed)
        return 0;
    // Exactly the block bytes on the heap, so a read past them is caught.
    std::vector<uint8_t> blocks(data + 3, data + 3 + needed);
    const size_t pixels = static_cast<size_t>(width) * height;
    std::vector<uint8_t> rgba(pixels * 4 + 16, kGuard);
    Check(DecompressNativeTextureFormat(pair.source, kTexFormatRGBA32, width, height, blocks.data(), width, height,
                                        rgba.data()));
    const int32_t narrowBytes = pair.narrow == kTexFormatR8 ? 1 : 2;
    std::vector<uint8_t> narrow(pixels * narrowBytes + 16, kGuard);
    Check(DecodeETCImage(pair.source, pair.narrow, width, height, blocks.data(), width, height, narrow.data()));
    for (size_t i = 0; i < 16; ++i)
        Check(rgba[pixels * 4 + i] == kGuard && narrow[pixels * narrowBytes + i] == kGuard);
    for (size_t i = 0; i < pixels; ++i)
    {
        const uint8_t* p = &rgba[i * 4];
        uint16_t packed = 0;
        if (narrowBytes == 2)
            memcpy(&packed, &narrow[i * 2], 2);
        switch (pair.narrow)
        {
            case kTexFormatRGB565:
                Check(p[3] == 255 && packed == ((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3)));
                break;
            case kTexFormatRGBA4444:
                Check(packed == ((p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 | (p[3] >> 4)));
                if (pair.source == kTexFormatETC2_RGBA1)
                    Check(p[3] == 0 || p[3] == 255);
                break;
            case kTexFormatR8:
                Check(narrow[i] == p[0] && p[1] == 0 && p[2] == 0 && p[3] == 255);
                break;
            default:
                Check(narrow[i * 2] == p[0] && narrow[i * 2 + 1] == p[1] && p[2] == 0 && p[3] == 255);
                break;
        }
    }
    return 0;
}
