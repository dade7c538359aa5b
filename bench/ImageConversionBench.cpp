// The image conversion module against its libraries called directly, in one binary:
// - LoadImage of a 2048 x 2048 RGBA PNG into a texture of that size (its pixel memory reused, as when a
//   picture is shown again) against libpng reading the same bytes with the same transforms (alpha first,
//   rows bottom up) into a plain buffer. Goal: within 1.15x (loading pictures is felt).
// - EncodeTo JPG at quality 90 of a 1280 x 720 RGB24 texture against libjpeg-turbo compressing the same
//   rows into its memory destination with the same settings; both give the same bytes. Goal: within 1.1x.
// No graphics device: the upload after a load does nothing, so only the decoding is timed.
// `--check-goals` times the pairs by turns (medians of interleaved pairs) and exits 1 on a missed goal.
#include "Modules/ImageConversion/ImageConversion.h"
#include "Modules/ImageConversion/Texture2D_EncodeTo.h"
#include "Modules/ImageConversion/Tests/ImageTestFiles.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ImageConversionBench
{
constexpr int32_t kPictureSide = 2048;
constexpr int32_t kFrameWidth = 1280;
constexpr int32_t kFrameHeight = 720;
constexpr int kQuality = 90;

Texture2D* s_Picture = nullptr;
Texture2D* s_Frame = nullptr;

// A photo-like picture: smooth gradients with a little noise, which PNG packs to about a third.
std::vector<uint8_t> PicturePixels()
{
    std::vector<uint8_t> rgba(static_cast<size_t>(kPictureSide) * kPictureSide * 4);
    uint32_t noise = 12345;
    for (int32_t y = 0; y < kPictureSide; ++y)
        for (int32_t x = 0; x < kPictureSide; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kPictureSide + x) * 4];
            p[0] = static_cast<uint8_t>((x / 8 + (noise >> 28)) & 0xFF);
            p[1] = static_cast<uint8_t>((y / 8 + (noise >> 29)) & 0xFF);
            p[2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y) * 0.01));
            p[3] = static_cast<uint8_t>(255 - ((x * y) >> 16));
        }
    return rgba;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void NoFlush(png_structp) {}

const std::vector<uint8_t>& PictureFile()
{
    static const std::vector<uint8_t> file = [] {
        const std::vector<uint8_t> rgba = PicturePixels();
        std::vector<uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, AppendBytes, NoFlush);
        png_set_IHDR(png, info, kPictureSide, kPictureSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        for (int32_t y = 0; y < kPictureSide; ++y)
            png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * kPictureSide * 4]));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return out;
    }();
    return file;
}

bool LoadPicture()
{
    const std::vector<uint8_t>& file = PictureFile();
    return LoadImageIntoTexture2D(*s_Picture, file.data(), file.size(), false, false);
}

struct ReadCursor
{
    const uint8_t* data;
    size_t remaining;
};

void ReadBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (size > cursor->remaining)
        png_error(png, "Read Error");
    std::memcpy(data, cursor->data, size);
    cursor->data += size;
    cursor->remaining -= size;
}

// libpng alone: the same bytes, alpha moved first, rows bottom up into a plain buffer.
bool LibpngPeer(std::vector<uint8_t>& pixels)
{
    const std::vector<uint8_t>& file = PictureFile();
    ReadCursor cursor{file.data(), file.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(kPictureSide);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &cursor, ReadBytes);
    png_read_info(png, info);
    png_set_swap_alpha(png);
    png_read_update_info(png, info);
    for (int32_t i = 0; i < kPictureSide; ++i)
        rows[static_cast<size_t>(i)] = &pixels[static_cast<size_t>(kPictureSide - 1 - i) * kPictureSide * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::vector<uint8_t>& PeerPixels()
{
    static std::vector<uint8_t> pixels(static_cast<size_t>(kPictureSide) * kPictureSide * 4);
    return pixels;
}

bool EncodeFrame(ImageOutput& output)
{
    output.resize_uninitialized(0);
    return EncodeTextureTo(*s_Frame, output, TextureEncodeFormat::JPG, kQuality);
}

// libjpeg-turbo alone: the frame's rows top first into its memory destination, the same settings.
std::vector<uint8_t> LibjpegPeer()
{
    ImageReference image;
    s_Frame->GetImageReference(0, 0, image);
    const uint8_t* top = image.data + static_cast<ptrdiff_t>(kFrameHeight - 1) * image.rowPitch;
    return ImageTestFiles::WriteJpeg(kFrameWidth, kFrameHeight, top, -static_cast<ptrdiff_t>(image.rowPitch), kQuality);
}

// Both sides did the same work: equal pixels, equal JPEG bytes.
void CheckResults()
{
    CheckResult(LoadPicture() && LibpngPeer(PeerPixels()), "the picture did not load");
    const SharedTextureData* pixels = s_Picture->GetTextureData();
    CheckResult(pixels != nullptr && pixels->GetFormat() == kTexFormatARGB32 &&
                    std::memcmp(pixels->GetData(), PeerPixels().data(), PeerPixels().size()) == 0,
                "LoadImage's pixels differ from libpng's");
    ImageOutput jpeg(kMemTempAlloc);
    CheckResult(EncodeFrame(jpeg), "the frame did not encode");
    const std::vector<uint8_t> peer = LibjpegPeer();
    CheckResult(std::vector<uint8_t>(jpeg.begin(), jpeg.end()) == peer, "EncodeTo's JPEG differs from libjpeg's");
}

void BM_LoadImagePNG(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadPicture());
    CheckResults();
}

void BM_LibpngReadPeer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LibpngPeer(PeerPixels()));
    CheckResults();
}

void BM_EncodeToJPG(benchmark::State& state)
{
    ImageOutput output(kMemTempAlloc);
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeFrame(output));
    CheckResults();
}

void BM_LibjpegWritePeer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LibjpegPeer());
    CheckResults();
}

BENCHMARK(BM_LoadImagePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngReadPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeToJPG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegWritePeer)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    ImageOutput output(kMemTempAlloc);
    const bool met = MeetsRatioGoals({{"LoadImage PNG / libpng", 1.15, [] { LoadPicture(); },
                                       [] { LibpngPeer(PeerPixels()); }},
                                      {"EncodeTo JPG / libjpeg-turbo", 1.1, [&] { EncodeFrame(output); },
                                       [] { LibjpegPeer(); }}},
                                     3, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ImageConversionBench

int main(int argc, char** argv)
{
    using namespace ImageConversionBench;
    PinToOneCore();
    RunStartup(StartupStage::ObjectModel);
    s_Picture = Object::Produce<Texture2D>();
    s_Picture->Reset();
    s_Frame = Object::Produce<Texture2D>();
    s_Frame->Reset();
    CheckResult(s_Picture->InitTexture(kPictureSide, kPictureSide, kTexFormatARGB32, 0, 1, -1) &&
                    s_Frame->InitTexture(kFrameWidth, kFrameHeight, kTexFormatRGB24, 0, 1, -1),
                "the textures");
    ImageReference frame;
    s_Frame->GetImageReference(0, 0, frame);
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth * 3; ++x)
            frame.data[static_cast<ptrdiff_t>(y) * frame.rowPitch + x] =
                static_cast<uint8_t>((x / 3 + y / 2 + (x % 3) * 60) & 0xFF);
    CheckResults();
    const int result = argc == 2 && std::strcmp(argv[1], "--check-goals") == 0 ? CheckGoals()
                                                                                : RunInterleavedRepetitions(argc, argv, 7);
    DestroySingleObject(s_Picture);
    DestroySingleObject(s_Frame);
    return result;
}
