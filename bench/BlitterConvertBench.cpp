// Converting a 2048 x 2048 RGBA32 image on load: into RGB565 and into RGBAHalf through the image
// blitter (BlitterBlit, each a two-step conversion through ARGB32), and flipping it vertically in
// place (BlitterFlipVertical), against a memcpy of the same 16 MB (the floor any pass over the
// pixels pays). Goals: at most 3x the memcpy for RGB565 and the flip, 6x for RGBAHalf. Interleaved
// repetitions, medians; `--check-goals` times each against the memcpy by turns and exits 1 when a
// goal is missed. Before timing, sampled pixels of each result are checked against the formats'
// arithmetic.
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/HalfFloat.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace BlitterConvertBench
{
constexpr int kSize = 2048;
constexpr size_t kPixels = static_cast<size_t>(kSize) * kSize;

std::vector<uint8_t> s_Source;
std::vector<uint8_t> s_Copy;
std::vector<uint8_t> s_RGB565;
std::vector<uint8_t> s_Half;
std::vector<uint8_t> s_Flipped;

ImageReference Source()
{
    return ImageReference{kTexFormatRGBA32, kSize, kSize, kSize * 4, s_Source.data()};
}

void Memcpy()
{
    memcpy(s_Copy.data(), s_Source.data(), s_Source.size());
    benchmark::DoNotOptimize(s_Copy.data());
}

void ToRGB565()
{
    BlitterBlit(Source(), ImageReference{kTexFormatRGB565, kSize, kSize, kSize * 2, s_RGB565.data()}, kBlitModeCopy);
    benchmark::DoNotOptimize(s_RGB565.data());
}

void ToRGBAHalf()
{
    BlitterBlit(Source(), ImageReference{kTexFormatRGBAHalf, kSize, kSize, kSize * 8, s_Half.data()}, kBlitModeCopy);
    benchmark::DoNotOptimize(s_Half.data());
}

void Flip()
{
    BlitterFlipVertical(ImageReference{kTexFormatRGBA32, kSize, kSize, kSize * 4, s_Flipped.data()});
    benchmark::DoNotOptimize(s_Flipped.data());
}

bool SameCopy()
{
    return memcmp(s_Copy.data(), s_Source.data(), s_Source.size()) == 0;
}

// Sampled pixels of each result as the formats' arithmetic gives them; the flip is checked after an
// even number of flips (the source itself) or an odd one (mirrored).
void CheckResults(bool flippedOnce)
{
    for (size_t i = 0; i < kPixels; i += 4099)
    {
        const uint8_t* p = &s_Source[i * 4];
        uint16_t packed;
        memcpy(&packed, &s_RGB565[i * 2], 2);
        CheckResult(packed == (((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3)), "an RGB565 pixel is wrong");
        for (int c = 0; c < 4; ++c)
        {
            uint16_t half;
            memcpy(&half, &s_Half[i * 8 + c * 2], 2);
            CheckResult(half == FloatToHalf(p[c] * 0.003921569f), "an RGBAHalf channel is wrong");
        }
        const size_t x = i % kSize, y = i / kSize, row = flippedOnce ? kSize - 1 - y : y;
        CheckResult(memcmp(&s_Flipped[(row * kSize + x) * 4], p, 4) == 0, "a flipped pixel is wrong");
    }
}

void BM_Memcpy(benchmark::State& state)
{
    for (auto _ : state)
        Memcpy();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s_Source.size()));
    CheckResult(SameCopy(), "the copy differs from the source");
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_BlitRGBA32ToRGB565(benchmark::State& state)
{
    for (auto _ : state)
        ToRGB565();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s_Source.size()));
    CheckResults(false);
}
BENCHMARK(BM_BlitRGBA32ToRGB565)->Unit(benchmark::kMillisecond);

void BM_BlitRGBA32ToRGBAHalf(benchmark::State& state)
{
    for (auto _ : state)
        ToRGBAHalf();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s_Source.size()));
    CheckResults(false);
}
BENCHMARK(BM_BlitRGBA32ToRGBAHalf)->Unit(benchmark::kMillisecond);

void BM_FlipVertical(benchmark::State& state)
{
    int64_t flips = 0;
    for (auto _ : state)
    {
        Flip();
        ++flips;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s_Source.size()));
    CheckResults(flips % 2 == 1);
    if (flips % 2 == 1)
        Flip();
}
BENCHMARK(BM_FlipVertical)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    const bool met = MeetsRatioGoals({{"BlitterConvertBench: RGBA32 to RGB565 / memcpy", 3.0, &ToRGB565, &Memcpy},
                                      {"BlitterConvertBench: RGBA32 to RGBAHalf / memcpy", 6.0, &ToRGBAHalf, &Memcpy},
                                      {"BlitterConvertBench: vertical flip / memcpy", 3.0, &Flip, &Memcpy}},
                                     1, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace BlitterConvertBench

int main(int argc, char** argv)
{
    using namespace BlitterConvertBench;
    PinToOneCore();
    std::mt19937 random(2048);
    s_Source.resize(kPixels * 4);
    for (uint8_t& b : s_Source)
        b = static_cast<uint8_t>(random());
    s_Copy.resize(s_Source.size());
    s_RGB565.resize(kPixels * 2);
    s_Half.resize(kPixels * 8);
    ToRGB565();
    ToRGBAHalf();
    s_Flipped = s_Source;
    Flip();
    CheckResults(true);
    Flip();
    if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        return CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
