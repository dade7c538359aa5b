// GfxDoubleCache: lookups without a lock, first insertion wins, growth by copying into a new table,
// and the retirement of replaced tables until the end of the next frame.
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Serialize/EndOfFrameRetirement.h"
#include "Runtime/Serialize/GfxDoubleCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace GfxDoubleCacheTestsLocal
{
// Leaves the key as its own hash, so a test can choose keys that land in the same bucket.
struct Identity
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
};
using Cache = GfxDoubleCache<uint64_t, uint64_t, Identity>;
// One below the all-ones key, which the cache reserves. No test stores this as a value, so getting
// it back means the key was absent.
constexpr uint64_t kNotFound = ~uint64_t(0) - 1;

// Records retirement requests instead of queueing them, so a test decides when they run.
struct RetirementRecorder
{
    RetirementRecorder() : previous(GetEndOfFrameRetirementHook())
    {
        // The list is static and outlives a recorder, so leftovers of an earlier test are dropped
        // before the hook goes in.
        s_Requests.clear();
        SetEndOfFrameRetirementHook(&Record);
    }
    ~RetirementRecorder()
    {
        // The earlier hook is back in place before the pending requests run, so anything they
        // retire does not land in the list being walked.
        SetEndOfFrameRetirementHook(previous);
        RunAll();
    }
    static bool Record(RetireFunction run, void* userData)
    {
        s_Requests.push_back({run, userData});
        return true;
    }
    static void RunAll()
    {
        for (const auto& request : s_Requests)
            request.first(request.second);
        s_Requests.clear();
    }
    RetirementHook previous;
    // Static because the hook is a plain function pointer and has no recorder instance to write
    // to.
    static inline std::vector<std::pair<RetireFunction, void*>> s_Requests;
};

// Frees what the queue holds: tables retire with a one-frame delay.
void EndTwoFrames()
{
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
}
} // namespace GfxDoubleCacheTestsLocal

TEST(GfxDoubleCache, FindsNothingWithoutTouchingMemoryWhenNotInitialized)
{
    using namespace GfxDoubleCacheTestsLocal;
    // Initialize is left out on purpose: Find must give the default even when there is no table,
    // and Destroy must cope with that state.
    Cache cache(kMemTest);
    EXPECT_EQ(cache.Find(5, kNotFound), kNotFound);
    EXPECT_EQ(cache.GetBucketCount(), 0u);
    cache.Destroy();
}

TEST(GfxDoubleCache, KeepsFirstValueWhenKeyIsInsertedTwice)
{
    using namespace GfxDoubleCacheTestsLocal;
    Cache cache(kMemTest);
    cache.Initialize();
    EXPECT_EQ(cache.Insert(7, 100), 100u);
    EXPECT_EQ(cache.Insert(7, 200), 100u) << "the second insert hands back the stored value";
    EXPECT_EQ(cache.Find(7, kNotFound), 100u);
    EXPECT_EQ(cache.GetCount(), 1u);
    cache.Destroy();
}

TEST(GfxDoubleCache, StoresNothingWhenKeyIsReserved)
{
    using namespace GfxDoubleCacheTestsLocal;
    Cache cache(kMemTest);
    cache.Initialize();
    const uint64_t reserved[] = {0xFEFEFEFEFEFEFEFEull, ~uint64_t(0)};
    for (uint64_t key : reserved)
    {
        // Insert hands back the value it was given although it keeps nothing, so the return value
        // alone does not show that a key was stored.
        EXPECT_EQ(cache.Insert(key, 3), 3u);
        EXPECT_EQ(cache.Find(key, kNotFound), kNotFound);
    }
    EXPECT_EQ(cache.GetCount(), 0u);
    cache.Destroy();
}

TEST(GfxDoubleCache, GrowsAtTheSeventeenthKeyAndRetiresTheOldTableUntilItIsRun)
{
    using namespace GfxDoubleCacheTestsLocal;
    // Declared before the cache and so destroyed after it; requests still pending when the cache
    // goes are run by the recorder's destructor.
    RetirementRecorder recorder;
    Cache cache(kMemTest);
    cache.Initialize();
    // Keys that collide in 32 buckets, so probing is exercised too.
    for (uint64_t i = 0; i < 16; ++i)
        cache.Insert(i * 32, i);
    // Sixteen keys fill half of the 32 buckets and are still accepted without growth; the next key
    // is the one that doubles the table.
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    EXPECT_TRUE(RetirementRecorder::s_Requests.empty());

    cache.Insert(16 * 32, 16);
    EXPECT_EQ(cache.GetBucketCount(), 64u);
    ASSERT_EQ(RetirementRecorder::s_Requests.size(), 1u) << "the old table waits for the frame end";
    for (uint64_t i = 0; i <= 16; ++i)
        EXPECT_EQ(cache.Find(i * 32, kNotFound), i);
    // Nothing probes the old table any more, so its request can run now.
    RetirementRecorder::RunAll();
    cache.Destroy();
}

TEST(GfxDoubleCache, HoldsRetiredTablesUntilDestroyWhenNoEndOfFrameQueueExists)
{
    using namespace GfxDoubleCacheTestsLocal;
    const RetirementHook previous = GetEndOfFrameRetirementHook();
    // With no hook to take a replaced table, the cache has to hold on to it itself.
    SetEndOfFrameRetirementHook(nullptr);
    Cache cache(kMemTest);
    cache.Initialize();
    for (uint64_t i = 0; i < 40; ++i)
        cache.Insert(i, i);
    EXPECT_EQ(cache.GetHeldRetiredTableCount(), 2u); // 32 -> 64 -> 128
    cache.Destroy();
    EXPECT_EQ(cache.GetHeldRetiredTableCount(), 0u);
    // The hook is shared by the whole process, so later tests need the earlier one back.
    SetEndOfFrameRetirementHook(previous);
}

TEST(GfxDoubleCache, CallsFunctionOnEveryValueThenEmptiesWhenClearing)
{
    using namespace GfxDoubleCacheTestsLocal;
    Cache cache(kMemTest);
    cache.Initialize();
    for (uint64_t i = 1; i <= 20; ++i)
        cache.Insert(i, i * 10);
    uint64_t sum = 0;
    cache.ForEachAndClear([&sum](uint64_t value) { sum += value; });
    // The values are 10 to 200 in steps of 10, so the sum is 10 * 210 = 2100 only if each one is
    // visited once.
    EXPECT_EQ(sum, 2100u);
    EXPECT_EQ(cache.Find(3, kNotFound), kNotFound);
    // Twenty keys had grown the table to 64 buckets, so 32 shows that clearing returns to the
    // starting size.
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    cache.Insert(3, 1);
    EXPECT_EQ(cache.Find(3, kNotFound), 1u);
    cache.Destroy();
    EndTwoFrames();
}

TEST(GfxDoubleCache, FindsEveryPublishedKeyWhileAnotherThreadGrowsTheTable)
{
    using namespace GfxDoubleCacheTestsLocal;
    Cache cache(kMemTest);
    cache.Initialize();
    constexpr uint64_t kKeys = 4000;
    std::atomic<uint64_t> published{0};
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
    {
        readers.emplace_back(
            [&]
            {
                while (!done.load(std::memory_order_acquire))
                {
                    // The acquire pairs with the writer's release store: every key up to count was
                    // inserted before count became visible, so a miss is a real failure and not a
                    // matter of timing.
                    const uint64_t count = published.load(std::memory_order_acquire);
                    // Steps of 7 visit up to 572 of the 4000 keys per pass, so readers start over
                    // often while the table is being replaced.
                    for (uint64_t key = 1; key <= count; key += 7)
                    {
                        if (cache.Find(key, kNotFound) != key * 3)
                            misses.fetch_add(1);
                    }
                }
            });
    }
    for (uint64_t key = 1; key <= kKeys; ++key)
    {
        cache.Insert(key, key * 3);
        // Publishing must follow the insert; the other way round, readers could look for a key
        // that is not there yet.
        published.store(key, std::memory_order_release);
    }
    done.store(true, std::memory_order_release);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(misses.load(), 0);
    // The readers are gone: the frame ends free the tables they probed.
    EndTwoFrames();
    cache.Destroy();
}
