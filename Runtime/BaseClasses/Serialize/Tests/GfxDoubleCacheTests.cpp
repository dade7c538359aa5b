// GfxDoubleCache: lookups without a lock, first insertion wins, get-or-create with one creation per
// key, growth by copying into a new table (bucket counts and probe positions as sparsehash's dense
// table, the oracle), both concurrency policies, and the retirement of replaced tables until the
// end of the next frame.
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/BaseClasses/Serialize/EndOfFrameRetirement.h"
#include "Runtime/BaseClasses/Serialize/GfxDoubleCache.h"

#include <gtest/gtest.h>
#include <sparsehash/dense_hash_map>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace GfxDoubleCacheTestsLocal
{
// The hash is the key itself, so a test picks the home bucket by choosing the key: keys that
// differ by a multiple of the bucket count start probing at the same place.
struct Identity
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
};
using Cache = GfxDoubleCache<uint64_t, uint64_t, Identity>;
// The fallback handed to Find. It must differ from every value a test stores, or a miss would look
// like a hit.
constexpr uint64_t kNotFound = ~uint64_t(0) - 1;

// Records retirement requests instead of queueing them, so a test decides when they run.
struct RetirementRecorder
{
    RetirementRecorder() : previous(GetEndOfFrameRetirementHook())
    {
        // The list is static and outlives a recorder, so each one starts it empty. Two recorders
        // alive at once would share and clear the same list.
        s_Requests.clear();
        SetEndOfFrameRetirementHook(&Record);
    }
    // Puts the former hook back first, then runs what is still queued, so a test that ends early
    // leaks no table. Tests declare the recorder before the cache, so the cache is destroyed
    // first.
    ~RetirementRecorder()
    {
        SetEndOfFrameRetirementHook(previous);
        RunAll();
    }
    // Static because the hook is a plain function pointer with no object behind it; this is also
    // why the requests live in a static member. Returning true tells the cache the table was
    // taken, so the cache does not hold it itself.
    static bool Record(RetireFunction run, void* userData)
    {
        s_Requests.push_back({run, userData});
        return true;
    }
    static void RunAll()
    {
        // The functions run here must not retire anything through this hook: a push_back during
        // the loop would invalidate its iterators.
        for (const auto& request : s_Requests)
            request.first(request.second);
        // Emptying the list keeps a second RunAll, such as the one in the destructor, from freeing
        // the same tables again.
        s_Requests.clear();
    }
    RetirementHook previous;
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
    // Built without the second argument and without Init, the cache has no table at all, hence 0
    // buckets below. Find must still answer with the fallback, and Cleanup must accept this state.
    Cache cache(kMemTest);
    EXPECT_EQ(cache.Find(5, kNotFound), kNotFound);
    EXPECT_EQ(cache.GetBucketCount(), 0u);
    cache.Cleanup();
}

TEST(GfxDoubleCache, KeepsFirstValueWhenKeyIsInsertedTwice)
{
    using namespace GfxDoubleCacheTestsLocal;
    Cache cache(kMemTest);
    cache.Init();
    EXPECT_EQ(cache.Insert(7, 100), 100u);
    EXPECT_EQ(cache.Insert(7, 200), 100u) << "the second insert hands back the stored value";
    EXPECT_EQ(cache.Find(7, kNotFound), 100u);
    EXPECT_EQ(cache.GetCount(), 1u);
    cache.Cleanup();
}

TEST(GfxDoubleCache, StoresNothingWhenKeyIsReserved)
{
    using namespace GfxDoubleCacheTestsLocal;
    Cache cache(kMemTest);
    cache.Init();
    // These two key values mark empty and deleted buckets, so an entry stored under one of them
    // would read as a bucket without an entry.
    const uint64_t reserved[] = {0xFEFEFEFEFEFEFEFEull, ~uint64_t(0)};
    for (uint64_t key : reserved)
    {
        // Insert returns the offered value even though it stores nothing, so its result alone does
        // not show that the key is in the cache. The Find and the count below do.
        EXPECT_EQ(cache.Insert(key, 3), 3u);
        EXPECT_EQ(cache.Find(key, kNotFound), kNotFound);
    }
    EXPECT_EQ(cache.GetCount(), 0u);
    cache.Cleanup();
}

TEST(GfxDoubleCache, GrowsAtTheSeventeenthKeyAndRetiresTheOldTableUntilItIsRun)
{
    using namespace GfxDoubleCacheTestsLocal;
    RetirementRecorder recorder;
    Cache cache(kMemTest);
    cache.Init();
    // Keys that collide in 32 buckets, so probing is exercised too.
    for (uint64_t i = 0; i < 16; ++i)
        cache.Insert(i * 32, i);
    // Sixteen entries fill exactly half of 32 buckets, which is still allowed; nothing has been
    // replaced yet.
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    EXPECT_TRUE(RetirementRecorder::s_Requests.empty());

    // A 17th entry would pass half of 32, so the table is copied into one of 64 first. There the
    // keys still share two home buckets, 0 and 32, so the lookups below depend on probing in the
    // new table as well.
    cache.Insert(16 * 32, 16);
    EXPECT_EQ(cache.GetBucketCount(), 64u);
    ASSERT_EQ(RetirementRecorder::s_Requests.size(), 1u) << "the old table waits for the frame end";
    for (uint64_t i = 0; i <= 16; ++i)
        EXPECT_EQ(cache.Find(i * 32, kNotFound), i);
    RetirementRecorder::RunAll();
    cache.Cleanup();
}

TEST(GfxDoubleCache, HoldsRetiredTablesUntilDestroyWhenNoEndOfFrameQueueExists)
{
    using namespace GfxDoubleCacheTestsLocal;
    const RetirementHook previous = GetEndOfFrameRetirementHook();
    // With no hook the cache has nobody to hand a replaced table to and must keep it itself, as a
    // reader might still be probing it. The hook is global, so the test restores it at the end.
    SetEndOfFrameRetirementHook(nullptr);
    Cache cache(kMemTest);
    cache.Init();
    // The 17th key replaces 32 buckets by 64 and the 33rd replaces 64 by 128; 40 keys fit in 128,
    // so two old tables are held.
    for (uint64_t i = 0; i < 40; ++i)
        cache.Insert(i, i);
    EXPECT_EQ(cache.GetHeldRetiredTableCount(), 2u); // 32 -> 64 -> 128
    cache.Cleanup();
    EXPECT_EQ(cache.GetHeldRetiredTableCount(), 0u);
    SetEndOfFrameRetirementHook(previous);
}

TEST(GfxDoubleCache, CallsFunctionOnEveryValueThenEmptiesWhenClearing)
{
    using namespace GfxDoubleCacheTestsLocal;
    Cache cache(kMemTest);
    cache.Init();
    for (uint64_t i = 1; i <= 20; ++i)
        cache.Insert(i, i * 10);
    uint64_t sum = 0;
    cache.ForEachAndClear([&sum](uint64_t value) { sum += value; });
    // 10 * (1 + 2 + ... + 20) = 10 * 210 = 2100. A value skipped or visited twice would change the
    // sum.
    EXPECT_EQ(sum, 2100u);
    EXPECT_EQ(cache.Find(3, kNotFound), kNotFound);
    // Twenty keys had grown the table to 64 buckets. Clearing goes back to the starting size, and
    // the cache takes new keys without another Init.
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    cache.Insert(3, 1);
    EXPECT_EQ(cache.Find(3, kNotFound), 1u);
    cache.Cleanup();
    // This test leaves the normal hook in place, so the tables replaced by growth and by the clear
    // sit in the real end-of-frame queue until these frames end.
    EndTwoFrames();
}

namespace GfxDoubleCacheTestsLocal
{
// How often each value was released (values are 1..n).
std::map<uint64_t, int> s_Releases;
// A free function because the cache takes its release callback as a plain pointer; the counts are
// therefore global and are cleared before each case.
void CountRelease(const uint64_t& value)
{
    ++s_Releases[value];
}
} // namespace GfxDoubleCacheTestsLocal

TEST(GfxDoubleCache, ReleasesEveryStoredValueOnceWhenItGoesWithValuesInIt)
{
    using namespace GfxDoubleCacheTestsLocal;
    enum class Ending
    {
        Destroyed,        // the cache goes out of scope holding its values
        CleanedUp,        // Cleanup, then the destructor
        ClearedThenAdded, // Clear, more values, then the destructor
    };
    struct Case
    {
        const char* name;
        Ending ending;
        uint64_t count; // values stored; 40 grows the table twice, leaving two replaced tables held
    };
    const Case cases[] = {
        {"destroyed", Ending::Destroyed, 10},
        {"destroyed after growing", Ending::Destroyed, 40},
        {"cleaned up after growing", Ending::CleanedUp, 40},
        {"cleared, then destroyed with more", Ending::ClearedThenAdded, 20},
    };
    // No end-of-frame queue: replaced tables (copies of the entries) stay held by the cache.
    const RetirementHook previous = GetEndOfFrameRetirementHook();
    // Held tables are the hard case for counting. With 40 values, value 1 is present in the 32, 64
    // and 128 bucket tables, so releasing per table instead of per stored value would count it
    // three times.
    SetEndOfFrameRetirementHook(nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Releases.clear();
        uint64_t stored = c.count;
        {
            // The cache lives in an inner scope so that its destructor has run before the final
            // counts are checked.
            Cache cache(kMemTest, true, &CountRelease);
            for (uint64_t value = 1; value <= c.count; ++value)
                cache.Insert(value, value);
            // Value 99 must never reach CountRelease, since the caller still owns it. If it did,
            // the map would hold one entry too many and the size checks would fail.
            cache.Insert(1, 99); // the key is present: the offered value is not the cache's
            if (c.ending == Ending::CleanedUp)
            {
                cache.Cleanup();
                // Checked before the destructor runs. The destructor must then release nothing
                // more, which the final loop shows by expecting a count of exactly 1.
                EXPECT_EQ(s_Releases.size(), c.count) << "Cleanup releases what the cache held";
            }
            if (c.ending == Ending::ClearedThenAdded)
            {
                cache.Clear();
                EXPECT_EQ(s_Releases.size(), c.count) << "Clear releases what the cache held";
                // The second batch uses fresh values, 21 to 40 after 1 to 20, so a value released
                // by both Clear and the destructor would show up as a count of 2.
                for (uint64_t value = c.count + 1; value <= 2 * c.count; ++value)
                    cache.Insert(value, value);
                stored = 2 * c.count;
            }
        }
        // The size is checked before the loop because operator[] adds a zero entry for a missing
        // value and would change it.
        ASSERT_EQ(s_Releases.size(), stored);
        for (uint64_t value = 1; value <= stored; ++value)
            EXPECT_EQ(s_Releases[value], 1) << "value " << value;
    }
    SetEndOfFrameRetirementHook(previous);
}

TEST(GfxDoubleCache, FindsEveryPublishedKeyWhileAnotherThreadGrowsTheTable)
{
    using namespace GfxDoubleCacheTestsLocal;
    Cache cache(kMemTest);
    cache.Init();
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
                    // The acquire load pairs with the release store after each Insert: a reader
                    // that sees count n must also find keys 1 to n, so any miss is an error of the
                    // cache and not of timing.
                    const uint64_t count = published.load(std::memory_order_acquire);
                    for (uint64_t key = 1; key <= count; key += 7)
                    {
                        // Failures are counted in an atomic and checked after the join, which
                        // keeps test assertions out of the reader threads.
                        if (cache.Find(key, kNotFound) != key * 3)
                            misses.fetch_add(1);
                    }
                }
            });
    }
    // This is the sole writer. 4000 keys take the table from 32 to 8192 buckets, so the readers
    // meet eight replacements.
    for (uint64_t key = 1; key <= kKeys; ++key)
    {
        cache.Insert(key, key * 3);
        published.store(key, std::memory_order_release);
    }
    done.store(true, std::memory_order_release);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(misses.load(), 0);
    // The readers are gone: the frame ends free the tables they probed.
    EndTwoFrames();
    cache.Cleanup();
}

namespace GfxDoubleCacheTestsLocal
{
// A description-sized key: hashed and compared as its 56 bytes.
struct WideKey
{
    uint32_t words[14];
};
// Fourteen 4-byte words and no padding. Padding bytes would take part in the hash and the
// comparison, and could make equal keys differ.
static_assert(sizeof(WideKey) == 56);

WideKey MakeWideKey(uint32_t seed)
{
    WideKey key;
    std::memset(&key, 0, sizeof(key));
    // The multiplier is odd, so seed * multiplier is one-to-one in 32-bit arithmetic, and
    // different seeds give different first words and thus different keys.
    for (uint32_t i = 0; i < 14; ++i)
        key.words[i] = seed * 2654435761u + i;
    return key;
}

// What a creator hands out: one object per call, counted per key.
struct Made
{
    uint64_t key;
};

// Declared without a general body: a key type with no specialization below fails to link instead
// of getting some default key.
template <class Key> Key MakeKey(uint32_t i);
template <> uint64_t MakeKey<uint64_t>(uint32_t i)
{
    // The odd multiplier makes this one-to-one modulo 2^64, so no two indices share a key. Index 0
    // gives key 1.
    return uint64_t(i) * 0x9E3779B97F4A7C15ull + 1;
}
template <> WideKey MakeKey<WideKey>(uint32_t i)
{
    return MakeWideKey(i);
}

// Eight threads ask for the same keys in different orders while the table grows from 32 buckets
// to several thousand; every key must be created exactly once and every thread must get that one.
template <class Cache, class Key> void RaceGetOrCreate(Cache& cache, size_t& replacements)
{
    constexpr uint32_t kKeys = 3000;
    constexpr int kThreads = 8;
    std::vector<std::atomic<int>> creations(kKeys);
    std::vector<std::atomic<Made*>> seen(kKeys);
    for (uint32_t i = 0; i < kKeys; ++i)
    {
        creations[i].store(0);
        seen[i].store(nullptr);
    }
    std::atomic<int> mismatches{0};
    // Holds the threads back until all are created, so that they really compete for the first keys
    // and the early growth.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                while (!go.load(std::memory_order_acquire))
                    std::this_thread::yield();
                // As 7 and 3000 share no factor, (n * 7 + t) % 3000 reaches each index exactly
                // once per thread. Thread 0 asks for 0, 7, 14 and so on; thread 1 for 2998, 2991,
                // 2984.
                for (uint32_t n = 0; n < kKeys; ++n)
                {
                    // Odd threads walk backwards, so inserts meet lookups of fresh keys.
                    const uint32_t i = (t % 2 == 0) ? (n * 7 + t) % kKeys : kKeys - 1 - (n * 7 + t) % kKeys;
                    const Key key = MakeKey<Key>(i);
                    Made* made = cache.Get(key,
                                           [&, i](const Key&)
                                           {
                                               // Counts calls per key, which catches a second
                                               // creation even when the cache drops the extra
                                               // object and hands all threads the same pointer.
                                               creations[i].fetch_add(1);
                                               return new Made{i};
                                           });
                    Made* expected = nullptr;
                    // The first thread to arrive records its pointer. For later ones the exchange
                    // fails and writes the recorded pointer into expected, so the comparison tells
                    // whether both threads got the same object.
                    if (!seen[i].compare_exchange_strong(expected, made) && expected != made)
                        mismatches.fetch_add(1);
                    if (made == nullptr || made->key != i)
                        mismatches.fetch_add(1);
                }
            });
    }
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    int extra = 0;
    for (uint32_t i = 0; i < kKeys; ++i)
        extra += creations[i].load() != 1 ? 1 : 0;
    EXPECT_EQ(extra, 0) << "keys created other than once";
    EXPECT_EQ(cache.GetCount(), kKeys);
    EXPECT_GE(cache.GetBucketCount(), 2 * kKeys);
    // 32 -> 64 -> ... -> 8192: eight replacements.
    replacements = 0;
    for (size_t buckets = 32; buckets < cache.GetBucketCount(); buckets *= 2)
        ++replacements;
    // These caches have no release callback, so the objects are deleted here. The call also
    // empties the cache, so no dangling pointers remain in its current table.
    cache.ForEachAndClear([](Made* made) { delete made; });
}
} // namespace GfxDoubleCacheTestsLocal

TEST(GfxDoubleCache, CreatesEachKeyOnceWhenEightThreadsRaceWhileTheTableGrows)
{
    using namespace GfxDoubleCacheTestsLocal;
    RetirementRecorder recorder;
    size_t replacements = 0;
    {
        SCOPED_TRACE("56-byte keys, lock-free reads");
        GfxDoubleCache<WideKey, Made*> cache(kMemTest, true);
        // For 3000 keys the helper reports eight replacements, so nine requests are expected, the
        // ninth being the table the clear replaced.
        RaceGetOrCreate<decltype(cache), WideKey>(cache, replacements);
        // Every replaced table, and the one the clear replaced, waits for the frame ends.
        EXPECT_EQ(RetirementRecorder::s_Requests.size(), replacements + 1);
        // The list must be empty before the next block, which expects an exact number of requests
        // from its own cache.
        RetirementRecorder::RunAll();
        cache.Cleanup();
    }
    {
        SCOPED_TRACE("integer keys, lock-free reads");
        GfxDoubleCache<uint64_t, Made*> cache(kMemTest, true);
        RaceGetOrCreate<decltype(cache), uint64_t>(cache, replacements);
        EXPECT_EQ(RetirementRecorder::s_Requests.size(), replacements + 1);
        RetirementRecorder::RunAll();
        cache.Cleanup();
    }
    {
        SCOPED_TRACE("56-byte keys, reader-writer lock");
        // Under this policy readers hold the lock while they probe, so once a writer has it nobody
        // can still be using the old table and there is nothing to delay.
        GfxDoubleCache<WideKey, Made*, GfxGenericHash, MemCmpEqualTo, GfxDoubleCacheConcurrencyPolicy::ReadWriteLocked>
            cache(kMemTest, true);
        RaceGetOrCreate<decltype(cache), WideKey>(cache, replacements);
        EXPECT_TRUE(RetirementRecorder::s_Requests.empty()) << "the locked policy frees replaced tables at once";
        cache.Cleanup();
    }
}

TEST(GfxDoubleCache, KeepsEveryReplacedTableReadableUntilTheEndOfFrameHookRunsItsDeletor)
{
    using namespace GfxDoubleCacheTestsLocal;
    // The recorder runs nothing by itself, so each replaced table stays allocated until RunAll
    // below, which must come after the readers are joined.
    RetirementRecorder recorder;
    GfxDoubleCache<WideKey, uint64_t> cache(kMemTest, true);
    std::atomic<uint32_t> published{0};
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
    {
        readers.emplace_back(
            [&]
            {
                while (!done.load(std::memory_order_acquire))
                {
                    const uint32_t count = published.load(std::memory_order_acquire);
                    for (uint32_t i = 0; i < count; i += 5)
                        misses += cache.Find(MakeWideKey(i), kNotFound) != i ? 1 : 0;
                }
            });
    }
    for (uint32_t i = 0; i < 2000; ++i)
    {
        cache.Insert(MakeWideKey(i), i);
        // Publishes a count, not an index: after key i is stored, readers may ask for 0 to i,
        // matching their i < count loop.
        published.store(i + 1, std::memory_order_release);
    }
    done.store(true, std::memory_order_release);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(misses.load(), 0);
    // Nothing was freed under the readers (the sanitizer would have seen a probe of freed memory):
    // 32 -> 4096 took seven replacements, all still queued.
    EXPECT_EQ(RetirementRecorder::s_Requests.size(), 7u);
    EXPECT_EQ(cache.GetHeldRetiredTableCount(), 0u);
    RetirementRecorder::RunAll();
    cache.Cleanup();
}

TEST(GfxDoubleCache, RefusesTheMarkerKeysWhenGettingOrInserting)
{
    using namespace GfxDoubleCacheTestsLocal;
    using Markers = GfxDoubleCacheDefaultEmptyDeletedGenerator<WideKey>;
    GfxDoubleCache<WideKey, Made*> cache(kMemTest, true);
    int calls = 0;
    Made made{1};
    for (const WideKey& key : {Markers::EmptyKey(), Markers::DeletedKey()})
    {
        // The creator would count its call and return a non-null pointer, so a null result
        // together with calls staying 0 shows that it was never run.
        EXPECT_EQ(cache.Get(key, [&](const WideKey&) { return ++calls, &made; }), nullptr);
        EXPECT_EQ(cache.Insert(key, &made), &made) << "handed back, not stored";
        EXPECT_EQ(cache.Find(key, nullptr), nullptr);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cache.GetCount(), 0u);
    cache.Cleanup();
}

TEST(GfxDoubleCache, KeepsAFailedCreationWithoutCallingTheCreatorAgain)
{
    using namespace GfxDoubleCacheTestsLocal;
    GfxDoubleCache<WideKey, Made*> cache(kMemTest, true);
    int calls = 0;
    // The return type is spelled out because the body alone would deduce the type of nullptr
    // instead of Made*.
    auto failing = [&](const WideKey&) -> Made* { return ++calls, nullptr; };
    EXPECT_EQ(cache.Get(MakeWideKey(3), failing), nullptr);
    // The null from the first call is stored like any other value, so this call finds the key and
    // returns null at once. A failed creation is thus not retried while the entry exists.
    EXPECT_EQ(cache.Get(MakeWideKey(3), failing), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cache.GetCount(), 1u);
    cache.Cleanup();
}

TEST(GfxDoubleCache, StoresTheValueInTheCurrentTableWhenTheCreatorGrowsTheSameCache)
{
    using namespace GfxDoubleCacheTestsLocal;
    const RetirementHook previous = GetEndOfFrameRetirementHook();
    SetEndOfFrameRetirementHook(nullptr);
    GfxDoubleCache<uint64_t, uint64_t> cache(kMemTest, true);
    // The creator of key 1 fills the cache far past its first table (the writer mutex is
    // recursive), and asks for key 1 itself, which is being made: it gets nothing.
    const uint64_t value = cache.Get(1, [&](uint64_t)
                                     {
                                         for (uint64_t k = 100; k < 200; ++k)
                                             cache.Insert(k, k);
                                         // The inner Get neither runs its own creator, which would
                                         // give 99, nor waits for the outer one, which would never
                                         // end on the same thread. It returns a zero value.
                                         EXPECT_EQ(cache.Get(1, [](uint64_t) { return uint64_t(99); }), 0u);
                                         return uint64_t(11);
                                     });
    EXPECT_EQ(value, 11u);
    EXPECT_EQ(cache.Find(1, kNotFound), 11u);
    EXPECT_EQ(cache.Find(150, kNotFound), 150u);
    // The 100 inserted keys and key 1 make 101 entries. 128 buckets take at most 64, so the table
    // ends at 256.
    EXPECT_EQ(cache.GetBucketCount(), 256u);
    cache.Cleanup();
    SetEndOfFrameRetirementHook(previous);
}

TEST(GfxDoubleCache, GrowsByTheSizingRuleWhenOneMoreEntryWouldPassHalfTheBuckets)
{
    using Cache = GfxDoubleCache<uint64_t, uint64_t>;
    struct Case
    {
        // elements includes the erased entries, and grown is the expected answer, with 0 meaning
        // that the current table can take one more entry.
        size_t elements, erased, buckets, grown;
    };
    // A table is replaced when elements + 1 exceeds half the buckets. In the case with 20 erased,
    // 33 > 32 forces a copy, but just 12 entries are live and 13 fit in 64 buckets, so the size
    // stays the same.
    const Case cases[] = {
        {15, 0, 32, 0},  // the 16th entry fits (16 <= 16)
        {16, 0, 32, 64}, // the 17th forces the first replacement
        {31, 0, 64, 0},
        {32, 0, 64, 128},
        {32, 20, 64, 64}, // erased entries count until a copy of the same size drops them
        {100, 0, 256, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "elements=" << c.elements << " erased=" << c.erased
                                        << " buckets=" << c.buckets);
        EXPECT_EQ(Cache::GetGrownBucketCount(c.elements, c.erased, c.buckets), c.grown);
    }
}

namespace GfxDoubleCacheTestsLocal
{
// Inserts the keys into the cache and into sparsehash's dense table one by one, comparing the
// bucket count after each, then where every key sits.
template <class Key> void CompareWithDenseHashMap(uint32_t count)
{
    using Markers = GfxDoubleCacheDefaultEmptyDeletedGenerator<Key>;
    GfxDoubleCache<Key, uint64_t> cache(kMemTest, true);
    // Both tables must use the same hash, equality and marker keys, otherwise differing positions
    // would say nothing about the probing.
    google::dense_hash_map<Key, uint64_t, GfxGenericHash, MemCmpEqualTo> oracle;
    // dense_hash_map requires its empty key before any insertion, and it must be a key that is
    // never inserted.
    oracle.set_empty_key(Markers::EmptyKey());
    oracle.set_deleted_key(Markers::DeletedKey());
    EXPECT_EQ(cache.GetBucketCount(), oracle.bucket_count());
    for (uint32_t i = 0; i < count; ++i)
    {
        const Key key = MakeKey<Key>(i);
        // Values start at 1 so that 0 can mean "no entry" when the positions are compared below.
        cache.Get(key, [i](const Key&) { return uint64_t(i) + 1; });
        oracle[key] = uint64_t(i) + 1;
        ASSERT_EQ(cache.GetBucketCount(), oracle.bucket_count()) << "after " << i + 1 << " keys";
    }
    std::map<size_t, uint64_t> positions;
    // The iterator's pos points into the bucket array and end().pos is one past its last bucket,
    // so the distance to the end gives the index: with 64 buckets and a distance of 61, the entry
    // is in bucket 3. begin() would not serve as the base, since it skips empty buckets.
    for (auto it = oracle.begin(); it != oracle.end(); ++it)
        positions[oracle.bucket_count() - static_cast<size_t>(oracle.end().pos - it.pos)] = it->second;
    size_t compared = 0;
    cache.ForEachEntry(
        [&](size_t index, const Key&, uint64_t value)
        {
            // For a bucket the oracle left empty, operator[] yields 0, which no stored value
            // equals, so a misplaced entry fails here.
            EXPECT_EQ(positions[index], value) << "bucket " << index;
            ++compared;
        });
    // Closes the other direction: an entry missing from the cache is never visited above and shows
    // only in this count.
    EXPECT_EQ(compared, count);
    cache.Cleanup();
}
} // namespace GfxDoubleCacheTestsLocal

TEST(GfxDoubleCache, MatchesSparsehashBucketCountsAndProbePositionsWhenGivenTheSameKeys)
{
    using namespace GfxDoubleCacheTestsLocal;
    const RetirementHook previous = GetEndOfFrameRetirementHook();
    // Each run replaces seven tables on the way to 4096 buckets. Without a hook the cache holds
    // them until its Cleanup, and nothing is left in the frame queue for other tests.
    SetEndOfFrameRetirementHook(nullptr);
    {
        SCOPED_TRACE("56-byte keys");
        CompareWithDenseHashMap<WideKey>(1500);
    }
    {
        SCOPED_TRACE("integer keys");
        CompareWithDenseHashMap<uint64_t>(1500);
    }
    SetEndOfFrameRetirementHook(previous);
}
