// Statistics set from eight threads at once, each counting its own frames, while the main thread
// drains: every value lands in its frame's table. A writer runs at most a few frames ahead of the
// collector, so the ring never fills; the main thread drains a frame only once every writer has
// finished it, which makes the outcome independent of scheduling.
#include "Modules/XR/Stats/XRStatsInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace XRStatsThreadTests
{
constexpr int kThreads = 8;
constexpr uint32_t kFrames = 200;
constexpr uint32_t kRunAhead = 4;

float ValueOf(int thread, uint32_t frame)
{
    return float(thread * 1000 + frame);
}

TEST(XRStatsThreads, ValuesFromEightThreadsLandInTheirFramesTable)
{
    TeardownXRStats();
    const XRStatsInterface& stats = GetXRStatsInterface();
    stats.RegisterStatsForSubsystem(7);
    uint32_t indices[kThreads];
    for (int t = 0; t < kThreads; ++t)
        indices[t] = stats.RegisterStatDefinition(7, ("thread " + std::to_string(t)).c_str(), 0);

    std::atomic<uint32_t> drained{0};         // frames the collector finished
    std::atomic<uint32_t> finished[kThreads]; // frames each writer finished
    std::atomic<int> refused{0};
    for (auto& count : finished)
        count.store(0);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back(
            [&, t]
            {
                for (uint32_t frame = 0; frame < kFrames; ++frame)
                {
                    while (frame > drained.load(std::memory_order_acquire) + kRunAhead)
                        std::this_thread::yield();
                    if (stats.SetStatFloat(indices[t], ValueOf(t, frame)) != 0)
                        refused.fetch_add(1);
                    finished[t].store(frame + 1, std::memory_order_release);
                    stats.IncrementStatFrame();
                }
            });

    XRStats& collector = GetXRStats();
    int wrong = 0;
    for (uint32_t frame = 0; frame < kFrames; ++frame)
    {
        for (auto& count : finished)
            while (count.load(std::memory_order_acquire) <= frame)
                std::this_thread::yield();
        collector.Drain();
        for (int t = 0; t < kThreads; ++t)
            wrong += collector.GetValues().Get(indices[t]) != ValueOf(t, frame);
        drained.store(frame + 1, std::memory_order_release);
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(refused.load(), 0);
    TeardownXRStats();
}
} // namespace XRStatsThreadTests
