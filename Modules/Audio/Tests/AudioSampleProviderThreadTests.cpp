// Sample providers across threads: a producer and a consumer on two threads for a long run, every
// frame numbered so that a lost or repeated frame shows, and references taken and dropped on several
// threads while the registry changes, the provider going at the last release.
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

namespace AudioSampleProviderThreadTests
{
// The producer lists the numbers of refused frames, the consumer lists the numbers it decodes, and
// the main thread compares the two lists after both joins, so neither vector needs a lock.
TEST(AudioSampleProviderThreads, AProducerAndAConsumerLoseNoFrameBeyondTheReportedDrops)
{
    LogCapture log; // the overflow warnings
    const uint32_t id = AudioSampleProvider::Create(2, 4096);
    AudioSampleProvider* provider = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, &provider));
    constexpr uint32_t kFrames = 300000;
    std::atomic<bool> producing{true};
    std::vector<uint32_t> droppedFrames;
    uint64_t droppedReported = 0;
    // The lambda captures nothing so that it converts to a plain function pointer; the total
    // travels through the user pointer. The total is a plain integer, read only after the threads
    // are joined.
    provider->SetOverflowCallback([](void* total, uint32_t, uint32_t frames) { *static_cast<uint64_t*>(total) += frames; },
                                  &droppedReported);

    // Channel 0 carries the frame's number, channel 1 the gain it went through (1 before any fade).
    std::thread producer([&] {
        std::vector<float> block;
        uint32_t next = 0;
        for (uint32_t i = 0; next < kFrames; ++i)
        {
            // The first block of 6000 frames is larger than the 4096 given to Create. Later blocks
            // hold 37 to 336 frames: i = 1 gives 90, i = 6 gives 55. The outer min trims the last
            // block so the numbering ends at kFrames.
            const uint32_t count = std::min(i == 0 ? 6000u : 37u + (i * 53u) % 300u, kFrames - next);
            block.resize(2 * count);
            for (uint32_t f = 0; f < count; ++f)
            {
                // A float holds integers exactly up to 16777216, so frame numbers below 300000
                // survive the conversion.
                block[2 * f] = static_cast<float>(next + f);
                block[2 * f + 1] = 1.0f;
            }
            // Frames from written onwards were refused. They are recorded and not sent again,
            // since next moves on by the whole count; a dropped number must therefore be absent
            // from what is heard.
            const uint32_t written = provider->QueueSampleFrames(block.data(), count);
            for (uint32_t f = written; f < count; ++f)
                droppedFrames.push_back(next + f);
            next += count;
            std::this_thread::yield();
        }
        // Pairs with the consumer's acquire load: seeing false means that the blocks queued
        // earlier are visible too.
        producing.store(false, std::memory_order_release);
    });

    std::vector<uint32_t> heard;
    uint32_t zeroRuns = 0;
    std::thread consumer([&] {
        std::vector<float> out(2 * 256);
        bool inZeros = false;
        for (;;)
        {
            // Read before consuming. Read afterwards, the flag could turn false just after an
            // empty read that missed the last block, and the loop would end with frames unread.
            const bool done = !producing.load(std::memory_order_acquire);
            const uint32_t frames = provider->ConsumeSampleFrames(out.data(), static_cast<uint32_t>(out.size()));
            for (uint32_t f = 0; f < frames; ++f)
            {
                const float gain = out[2 * f + 1];
                if (gain == 0.0f)
                {
                    // Counts a stretch of silence once, at its first frame. Gain 0 leaves no
                    // number to recover, so these frames are skipped.
                    zeroRuns += inZeros ? 0 : 1;
                    inZeros = true;
                    continue;
                }
                inZeros = false;
                // Dividing by the gain undoes a fade: frame 1000 at gain 0.5 arrives as 500 and
                // 0.5. Rounding absorbs the float error.
                heard.push_back(static_cast<uint32_t>(std::lround(out[2 * f] / gain)));
            }
            if (done && frames == 0 && provider->GetReadableFrames() == 0)
                break;
            std::this_thread::yield();
        }
    });
    producer.join();
    consumer.join();

    EXPECT_EQ(droppedReported, droppedFrames.size());
    EXPECT_GT(droppedFrames.size(), 0u) << "the first burst overflows";
    const std::set<uint32_t> dropped(droppedFrames.begin(), droppedFrames.end());
    for (size_t i = 0; i < heard.size(); ++i)
    {
        ASSERT_LT(heard[i], kFrames);
        ASSERT_EQ(dropped.count(heard[i]), 0u) << "a dropped frame was played: " << heard[i];
        if (i > 0)
        {
            ASSERT_GT(heard[i], heard[i - 1]) << "repeated or out of order at " << i;
        }
    }
    // Only the frames a fade takes to gain 0 go unheard: one at each end of every silent stretch.
    const size_t expected = kFrames - dropped.size();
    // The subtraction is unsigned but cannot wrap: the loop above proved the heard numbers
    // distinct, in range and not dropped.
    EXPECT_LE(expected - heard.size(), 2u * zeroRuns);
    // Keeps a run of mostly silence from passing through a large zeroRuns.
    EXPECT_GT(heard.size(), expected / 2);
    AudioSampleProvider::Release(provider);
    EXPECT_TRUE(AudioSampleProvider::Unregister(id));
}

TEST(AudioSampleProviderThreads, ReferencesAcrossThreadsKeepCountsAndTheLastReleaseDestroys)
{
    const uint32_t id = AudioSampleProvider::Create(1, 64);
    AudioSampleProvider* probe = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, &probe));
    std::atomic<int> destroyedCount{0};
    probe->SetDestroyedCallback([](void* count, AudioSampleProvider*) { static_cast<std::atomic<int>*>(count)->fetch_add(1); },
                                &destroyedCount);
    constexpr int kThreads = 4;
    std::atomic<int> holding{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            AudioSampleProvider* held = nullptr;
            if (!AudioSampleProvider::Acquire(id, &held))
                failed.store(true);
            // Counted after Acquire, so the main thread gives up its probe only when each thread
            // has its own reference.
            holding.fetch_add(1);
            for (int i = 0; i < 20000; ++i)
            {
                AudioSampleProvider* slot = nullptr;
                // Acquire can fail once the main thread unregisters the id. That ends the loop
                // without counting as a failure, and the held reference is still checked and
                // released below.
                if (!AudioSampleProvider::Acquire(id, &slot))
                    break;
                if (slot != held || destroyedCount.load() != 0)
                    failed.store(true);
                AudioSampleProvider::Release(slot);
            }
            // This thread's own reference is still out, so the count must be at least 1 and the
            // destroyed callback must not have run.
            if (destroyedCount.load() != 0 || held->GetReferenceCount() < 1)
                failed.store(true);
            AudioSampleProvider::Release(held);
        });
    while (holding.load() < kThreads)
        std::this_thread::yield();
    AudioSampleProvider::Release(probe);
    // The registry changes under the readers.
    for (int i = 0; i < 500; ++i)
        EXPECT_TRUE(AudioSampleProvider::Unregister(AudioSampleProvider::Create(1, 8)));
    EXPECT_TRUE(AudioSampleProvider::Unregister(id));
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(failed.load());
    EXPECT_EQ(destroyedCount.load(), 1);
    EXPECT_FALSE(AudioSampleProvider::Exists(id));
}
} // namespace AudioSampleProviderThreadTests
