// LoadImage on any bytes: every input ends in a decoded image (ARGB32 from PNG, RGB24 from JPEG) or the
// 8 x 8 placeholder, with pixel memory of exactly that size, and never reads past the data (it is
// copied to a heap block of its own size). Headers claiming more than a megapixel are skipped: the
// texture would allocate that much, not read more of the input.
#include "Modules/ImageConversion/ImageConversion.h"
#include "Modules/ImageConversion/ImageDecoder.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace LoadImageFuzz
{
// Each run first asks both decoders for the size the header claims, and only then creates a
// texture, loads the bytes into it and compares its pixel memory with a size computed afresh from
// width, height and format. The early return comes before the texture exists, so it has nothing to
// destroy. A failed check aborts the process, which libFuzzer records as a crash. The seed
// writer's main makes small PNG and JPEG files and damages copies of some, so that the fuzzer
// starts from both.
constexpr uint64_t kMaximumPixels = 1u << 20;

void Check(bool condition)
{
    if (!condition)
        abort();
}

void InitializeOnce()
{
    // libFuzzer calls the target many times in one process, so the startup must run on the first
    // call only.
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
}

// The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
// The source lives only until the return, so the decoders serve for this size query alone and must
// not read from it later.
bool IsSmall(ImageDecoder& decoder, const std::vector<uint8_t>& data)
{
    ImageMemorySource source{data.data(), data.size()};
    decoder.Init(&source, &ImageMemorySource::Read);
    return static_cast<uint64_t>(decoder.GetWidth()) * decoder.GetHeight() <= kMaximumPixels;
}
} // namespace LoadImageFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    using namespace LoadImageFuzz;
    InitializeOnce();
    const std::vector<uint8_t> data(bytes, bytes + size);
    JpegDecoder jpeg;
    PngDecoder png(false);
    if (!IsSmall(jpeg, data) || !IsSmall(png, data))
        return 0;
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    Check(texture->InitTexture(4, 4, kTexFormatRGB24, 0, 1, -1));
    // An empty vector's data() may or may not be null; passing null explicitly makes empty input
    // the same case on every library.
    Check(LoadImageIntoTexture2D(*texture, data.empty() ? nullptr : data.data(), data.size(), false, false));
    const SharedTextureData* pixels = texture->GetTextureData();
    Check(pixels != nullptr);
    const int32_t format = pixels->GetFormat();
    Check(format == kTexFormatARGB32 || format == kTexFormatRGB24);
    const uint64_t imageSize = CalculateImageSize(pixels->GetWidth(), pixels->GetHeight(), format);
    Check(imageSize > 0 && pixels->GetImageSize() == imageSize && pixels->GetDataSize() >= imageSize);
    DestroySingleObject(texture);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Modules/ImageConversion/Tests/ImageTestFiles.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <string>

namespace LoadImageFuzz
{
using SerializeFuzzSeeds::WriteSeed;

// Repeatable bytes, so the seeds' pixels do not change between runs. The sum is cut to its low
// byte: i = 11 gives 407 + 1 = 408, stored as 152.
std::vector<uint8_t> Pattern(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + i / 11);
    return bytes;
}
} // namespace LoadImageFuzz

int main(int argc, char** argv)
{
    using namespace LoadImageFuzz;
    using namespace ImageTestFiles;
    const std::string folder = argc > 1 ? argv[1] : ".";
    const std::vector<uint8_t> rgbPng = WritePng8(8, 8, 3, Pattern(8 * 8 * 3));
    const std::vector<uint8_t> rgbaPng = WritePng8(5, 3, 4, Pattern(5 * 3 * 4));
    PngOptions palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // Two alphas for three colours: PNG treats palette entries beyond the alpha list as opaque, so
    // index 2 covers that case.
    palette.alphas = {0, 128};
    palette.gamma = 0.45455;
    const std::vector<uint8_t> palettePng = WritePng(3, 2, {{0, 1, 2}, {2, 1, 0}}, palette);
    PngOptions grey16;
    grey16.colorType = PNG_COLOR_TYPE_GRAY;
    grey16.bitDepth = 16;
    grey16.interlaced = true;
    // Three 16-bit grey pixels take 6 bytes a row.
    const std::vector<uint8_t> grey16Png = WritePng(3, 3, {Pattern(6), Pattern(6), Pattern(6)}, grey16);
    const std::vector<uint8_t> jpeg = WriteJpeg(16, 16, Pattern(16 * 16 * 3), 75);
    std::vector<uint8_t> truncatedPng(rgbPng.begin(), rgbPng.begin() + static_cast<std::ptrdiff_t>(rgbPng.size() / 2));
    std::vector<uint8_t> flippedJpeg = jpeg;
    flippedJpeg[flippedJpeg.size() / 2] ^= 0x10;
    flippedJpeg[flippedJpeg.size() / 3] ^= 0x81;
    // A JPEG ends with a two-byte end marker, which this cuts off.
    std::vector<uint8_t> jpegWithoutEnd(jpeg.begin(), jpeg.end() - 2);
    std::vector<uint8_t> flippedPng = rgbaPng;
    // Counting back, 12 bytes are the IEND chunk and 4 the CRC before it, so with IDAT last before
    // IEND this hits the zlib checksum, not the pixels.
    flippedPng[flippedPng.size() - 20] ^= 0x04;
    // The && chain stops at the first seed that cannot be written.
    bool ok = WriteSeed(folder, "seed-png-rgb-8x8", rgbPng) && WriteSeed(folder, "seed-png-rgba-5x3", rgbaPng) &&
              WriteSeed(folder, "seed-png-palette-trns-gama", palettePng) &&
              WriteSeed(folder, "seed-png-grey16-interlaced", grey16Png) && WriteSeed(folder, "seed-jpeg-16x16", jpeg) &&
              WriteSeed(folder, "seed-png-truncated", truncatedPng) && WriteSeed(folder, "seed-jpeg-bit-flips", flippedJpeg) &&
              WriteSeed(folder, "seed-jpeg-no-end-marker", jpegWithoutEnd) &&
              WriteSeed(folder, "seed-png-bit-flip", flippedPng) && WriteSeed(folder, "seed-ff-not-jpeg", {0xFF, 0x00, 0x12});
    return ok ? 0 : 1;
}
#endif
