// A 1280 x 720 frame written as a PNG file: the conversion to RGB24, WriteImageFile and the atomic
// write (the player's -screenshot path, zlib level 6 and the Sub filter) against libpng called
// directly on the same rows with the same settings, written with a plain fwrite. Goal: within 1.1x the peer. `--check-goals` times the two interleaved (7
// repetitions, medians) and exits 1 when the goal is missed; otherwise the Google Benchmark figures
// with interleaved repetitions.
#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace PngWriteBench
{
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

// A frame like the sample's: flat sky, ground and a few shapes, as RGBA8 rows, top first.
const std::vector<uint8_t>& Frame()
{
    static const std::vector<uint8_t> frame = [] {
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
            {
                uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
                const bool ground = y > 390 && y < 515 && (x < 457 || x > 823);
                const bool box = (x / 97 + y / 61) % 7 == 0;
                p[0] = ground ? 94 : box ? 230 : 150;
                p[1] = ground ? 72 : box ? 180 : 200;
                p[2] = ground ? 52 : box ? 30 : 235;
                p[3] = 255;
            }
        return pixels;
    }();
    return frame;
}

std::string FolderPath()
{
    static const std::string folder = [] {
        char path[] = "/tmp/png-write-bench-XXXXXX";
        return std::string(mkdtemp(path) != nullptr ? path : "/tmp");
    }();
    return folder;
}

// What the capture does with a frame: RGB24 rows bottom first, then the module's writer with the
// frames' settings and the atomic write.
bool Subject(const std::string& path)
{
    Image frame(kWidth, kHeight, kTexFormatRGB24, kMemTempAlloc);
    const ImageReference top{kTexFormatRGBA32, kWidth, kHeight, kWidth * 4, const_cast<uint8_t*>(Frame().data())};
    BlitterBlitFlipped(top, frame.GetReference(), kBlitModeCopy);
    return WriteImageFile(path.c_str(), frame.GetReference(), TextureEncodeFormat::PNG, 0,
                          PNGWriteSettings{6, PNGRowFilter::Sub});
}

// libpng straight to a file, with the encoder's settings and the same RGB rows.
bool Peer(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row(static_cast<size_t>(kWidth) * 3);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int32_t y = 0; y < kHeight; ++y)
    {
        const uint8_t* source = Frame().data() + static_cast<size_t>(y) * kWidth * 4;
        for (int32_t x = 0; x < kWidth; ++x)
            std::memcpy(&row[static_cast<size_t>(x) * 3], source + static_cast<size_t>(x) * 4, 3);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        uint8_t buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return bytes;
}

// Both sides wrote the same bytes: the same work was timed.
void CheckSameFiles()
{
    const std::string subject = FolderPath() + "/subject.png";
    const std::string peer = FolderPath() + "/peer.png";
    CheckResult(Subject(subject) && Peer(peer), "a PNG file was not written");
    const std::vector<uint8_t> a = ReadFile(subject);
    CheckResult(!a.empty() && a == ReadFile(peer), "the encoder's file differs from libpng's");
}

void BM_EncodeToPNGFile(benchmark::State& state)
{
    const std::string path = FolderPath() + "/subject.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(Subject(path));
    CheckSameFiles();
}

void BM_LibpngPeerFile(benchmark::State& state)
{
    const std::string path = FolderPath() + "/peer.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(Peer(path));
    CheckSameFiles();
}

BENCHMARK(BM_EncodeToPNGFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngPeerFile)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    CheckSameFiles();
    const std::string subject = FolderPath() + "/subject.png";
    const std::string peer = FolderPath() + "/peer.png";
    const bool met = MeetsRatioGoals({{"PNG write / libpng", 1.1, [&] { Subject(subject); }, [&] { Peer(peer); }}}, 9,
                                     kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace PngWriteBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return PngWriteBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
