// Sprite outline tracing: AlphaOutlineGenerator::Generate over a 1024 x 1024 alpha mask of 50 discs (the
// mask, the dilation, tracing, simplification and edge-collapse decimation at automatic detail, clipping
// and rounding), against the peer, a plain loop that reads the same mask and finds its boundary pixels
// (the least any tracer must do). Goal: a generation within 50 ms on one core, the budget of a level load
// that traces its sprites; the ratio to the peer is reported, not bounded.
// `--check-goals` times subject and peer interleaved (medians of 7) and exits 1 when the goal is missed;
// without it the benchmarks run interleaved, 7 repetitions.
#include "Runtime/Renderers/2D/Outline/AlphaOutlineGenerator.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace OutlineTraceBench
{
constexpr int32_t kSize = 1024;
constexpr int32_t kBlobs = 50;
constexpr double kGoalMicroseconds = 50000.0;

// 50 discs on a 10 x 5 grid of cells, radii 20 to 48 by a fixed sequence, none touching another.
const std::vector<uint8_t>& Mask()
{
    static const std::vector<uint8_t> pixels = []
    {
        std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4, 0);
        const int32_t cellWidth = kSize / 10;
        const int32_t cellHeight = kSize / 5;
        for (int32_t blob = 0; blob < kBlobs; ++blob)
        {
            const int32_t cx = (blob % 10) * cellWidth + cellWidth / 2;
            const int32_t cy = (blob / 10) * cellHeight + cellHeight / 2;
            const int32_t radius = 20 + (blob * 7) % 29;
            for (int32_t y = cy - radius; y <= cy + radius; ++y)
                for (int32_t x = cx - radius; x <= cx + radius; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                        std::memset(&rgba[(static_cast<size_t>(y) * kSize + x) * 4], 255, 4);
        }
        return rgba;
    }();
    return pixels;
}

size_t Subject(AlphaOutlineGenerator& generator)
{
    generator.Generate(Mask().data(), kSize, kSize, 0, false, 1, kOutlineEdgeCollapse, -1.0f, 1.0f);
    return generator.GetContourCount();
}

// The boundary pixels: solid pixels with a transparent (or outside) 4-neighbour.
size_t Peer()
{
    const std::vector<uint8_t>& rgba = Mask();
    const auto solid = [&](int32_t x, int32_t y)
    { return x >= 0 && y >= 0 && x < kSize && y < kSize && rgba[(static_cast<size_t>(y) * kSize + x) * 4 + 3] > 0; };
    size_t boundary = 0;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            if (solid(x, y) && (!solid(x - 1, y) || !solid(x + 1, y) || !solid(x, y - 1) || !solid(x, y + 1)))
                ++boundary;
    return boundary;
}

void CheckResults()
{
    AlphaOutlineGenerator generator;
    CheckResult(Subject(generator) == static_cast<size_t>(kBlobs), "one outline per disc");
    for (size_t i = 0; i < generator.GetContourCount(); ++i)
        CheckResult(generator.GetContour(i).points.size() >= 4, "every outline keeps at least four points");
    CheckResult(Peer() > static_cast<size_t>(kBlobs) * 100, "the peer finds every disc's boundary");
}

void BM_TraceAndDecimate(benchmark::State& state)
{
    // The count is read from the generator after the loop: Google Benchmark's DoNotOptimize on an
    // assignment, as g++ compiles its read-write constraint, can leave the variable unwritten.
    AlphaOutlineGenerator generator;
    for (auto _ : state)
        benchmark::DoNotOptimize(Subject(generator));
    CheckResult(generator.GetContourCount() == static_cast<size_t>(kBlobs), "one outline per disc");
}

void BM_BoundaryScanPeer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Peer());
    CheckResult(Peer() > static_cast<size_t>(kBlobs) * 100, "the peer finds every disc's boundary");
}

BENCHMARK(BM_TraceAndDecimate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundaryScanPeer)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    AlphaOutlineGenerator generator;
    RatioGoal goal{"1024 x 1024 mask of 50 discs traced and decimated / a boundary scan", kNoBound,
                   [&] { benchmark::DoNotOptimize(Subject(generator)); }, [] { benchmark::DoNotOptimize(Peer()); }};
    goal.maxMicroseconds = kGoalMicroseconds;
    return MeetsRatioGoals({goal}, 1, kMinimumPairs) ? 0 : kGoalMissedStatus;
}
} // namespace OutlineTraceBench

int main(int argc, char** argv)
{
    PinToOneCore();
    OutlineTraceBench::CheckResults();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return OutlineTraceBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
