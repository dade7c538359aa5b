/*
 * Checks a cache that keeps released system blocks per thread and hands them out again for
 * requests of the same size class. Put returns true when the cache takes the block over, and false
 * leaves it with the caller, who must free it. Take returns a kept block, which the caller then
 * owns, or null when the caller has to ask the system heap. The tests pass their own release
 * function to the cache, so they can count which blocks it gives back, at a thread's clean-up or
 * when the cache is destroyed.
 */
#include "Runtime/Allocator/SystemBlockCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <thread>
#include <vector>

#if defined(QUARN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace SystemBlockCacheTests
{
// Global because the cache gets a plain function pointer, which carries no object to count in.
// Atomic because a thread's clean-up calls the release function on that thread.
std::atomic<int> s_Released{0};

void CountingRelease(void* block)
{
    s_Released += 1;
    free(block);
}

size_t UsableSize(void* block)
{
    return malloc_usable_size(block);
}

// A cache over the system heap that counts what it gives back.
struct CountingCache : SystemBlockCache
{
    // Starts the shared counter again for each cache, so two of these must not be alive at once in
    // a test that reads it.
    CountingCache() : SystemBlockCache(&CountingRelease, &UsableSize) { s_Released = 0; }
};

// A block as an allocator over the cache asks for it.
void* NewBlock(const SystemBlockCache& cache, size_t size)
{
    // Asks for the size the cache names, not the plain size, so that the block can later serve
    // requests of that size from its class.
    return malloc(cache.GetSystemRequestSize(size));
}
} // namespace SystemBlockCacheTests

TEST(SystemBlockCache, ReusesTheSameThreadsBlockWhenItAsksForTheSameSizeAgain)
{
    using namespace SystemBlockCacheTests;
    const size_t sizes[] = {1, 16, 100, 500, 513, 1000, 4119, SystemBlockCache::kMaxBlockSize};
    for (size_t size : sizes)
    {
        SCOPED_TRACE(testing::Message() << "size=" << size);
        CountingCache cache;
        void* block = NewBlock(cache, size);
        ASSERT_TRUE(cache.Put(block));
        // At least the size, not equal to it, because the block can be larger than the request.
        EXPECT_GE(cache.GetCachedBytes(), size);
        EXPECT_EQ(cache.Take(size), block);
        // The first Take removed the block; returning it twice would give one block two owners.
        EXPECT_EQ(cache.Take(size), nullptr);
        EXPECT_EQ(cache.GetCachedBytes(), 0u);
        free(block);
    }
}

TEST(SystemBlockCache, HandsEachBlockBackWithTheNoteItWasKeptWith)
{
    using namespace SystemBlockCacheTests;
    CountingCache cache;
    int notes[3] = {};
    // The first two blocks share a class and the third lies in another, so the notes are checked
    // both within a class and across classes.
    void* blocks[3] = {NewBlock(cache, 16), NewBlock(cache, 16), NewBlock(cache, 3000)};
    ASSERT_TRUE(cache.Put(blocks[0], &notes[0]));
    ASSERT_TRUE(cache.Put(blocks[1], nullptr));
    ASSERT_TRUE(cache.Put(blocks[2], &notes[2]));
    // Starts at a note that no block was kept with, so a Take that leaves the variable alone is
    // noticed.
    const void* note = &notes[1];
    EXPECT_EQ(cache.Take(3000, &note), blocks[2]);
    EXPECT_EQ(note, &notes[2]);
    // Within a class the block kept last comes out first, so blocks[1] precedes blocks[0].
    EXPECT_EQ(cache.Take(16, &note), blocks[1]);
    EXPECT_EQ(note, nullptr);
    EXPECT_EQ(cache.Take(16, &note), blocks[0]);
    EXPECT_EQ(note, &notes[0]);
    note = &notes[1];
    EXPECT_EQ(cache.Take(16, &note), nullptr);
    EXPECT_EQ(note, nullptr) << "nothing kept: no note";
    for (void* block : blocks)
        free(block);
}

TEST(SystemBlockCache, NeverHandsOutABlockSmallerThanAskedWhenSizesAreMixed)
{
    using namespace SystemBlockCacheTests;
    CountingCache cache;
    std::mt19937 random(3);
    std::uniform_int_distribution<size_t> size(1, SystemBlockCache::kMaxBlockSize);
    std::vector<void*> live;
    for (int step = 0; step < 20000; ++step)
    {
        const size_t wanted = size(random);
        void* block = cache.Take(wanted);
        if (block != nullptr)
        {
            // The size is checked against the system heap's own answer, so a block filed under too
            // high a class would show here.
            ASSERT_GE(malloc_usable_size(block), wanted) << "step " << step;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        }
        else
        {
            block = NewBlock(cache, wanted);
        }
        live.push_back(block);
        // Once more than 64 blocks are live, each step releases a random one, which fills the
        // cache with mixed sizes for later steps.
        if (live.size() > 64)
        {
            void* released = live[random() % live.size()];
            std::erase(live, released);
            // A refused block still belongs to the test and would leak without this free.
            if (!cache.Put(released))
                free(released);
        }
    }
    for (void* block : live)
        free(block);
}

TEST(SystemBlockCache, RefusesBlocksWhenAClassOrTheThreadsBytesAreFull)
{
    using namespace SystemBlockCacheTests;
    CountingCache cache;
    // One class: kBlocksPerClass blocks are kept, the next is refused. The system heap may hand
    // out a reused block a little larger than asked, so only blocks of the same class count.
    std::vector<void*> blocks, others;
    const int cls = SystemBlockCache::GetClassForBlock(cache.GetSystemRequestSize(200));
    // Gathers one block more than a class holds. Blocks of other classes stay allocated until the
    // loop ends, so the heap cannot hand the same unsuitable one out again and again.
    while (blocks.size() <= static_cast<size_t>(SystemBlockCache::kBlocksPerClass))
    {
        void* block = NewBlock(cache, 200);
        (SystemBlockCache::GetClassForBlock(malloc_usable_size(block)) == cls ? blocks : others).push_back(block);
    }
    for (void* block : others)
        free(block);
    for (int i = 0; i < SystemBlockCache::kBlocksPerClass; ++i)
        EXPECT_TRUE(cache.Put(blocks[i])) << i;
    EXPECT_FALSE(cache.Put(blocks.back()));
    free(blocks.back());

    // Many classes of large blocks: the thread's byte limit stops them.
    size_t kept = cache.GetCachedBytes();
    // Refused blocks are freed only at the end, so the heap does not reuse them for the blocks
    // still to come.
    std::vector<void*> refused;
    for (size_t size = 4096; size <= SystemBlockCache::kMaxBlockSize; size += 64)
    {
        for (int i = 0; i < SystemBlockCache::kBlocksPerClass; ++i)
        {
            void* block = NewBlock(cache, size);
            // Sums usable sizes, the measure in which the cache counts its bytes, so the total can
            // be compared exactly below.
            if (cache.Put(block))
                kept += malloc_usable_size(block);
            else
                refused.push_back(block);
        }
    }
    // Some refusal must have happened, or the check of the limit would prove nothing.
    EXPECT_FALSE(refused.empty());
    EXPECT_LE(cache.GetCachedBytes(), SystemBlockCache::kMaxBytesPerThread);
    EXPECT_EQ(cache.GetCachedBytes(), kept);
    for (void* block : refused)
        free(block);
}

TEST(SystemBlockCache, RefusesBlocksWhenTooLargeOrMisaligned)
{
    using namespace SystemBlockCacheTests;
    CountingCache cache;
    // Past the class of the largest request served.
    void* large = malloc(2 * SystemBlockCache::kMaxBlockSize);
    EXPECT_FALSE(cache.Put(large));
    free(large);
    void* aligned = nullptr;
    ASSERT_EQ(posix_memalign(&aligned, 64, 256), 0);
    // 8 bytes past a 64-byte boundary is not a multiple of 16. The start of the block is kept in
    // aligned, because only that pointer may be freed.
    char* misaligned = static_cast<char*>(aligned) + 8;
    EXPECT_FALSE(cache.Put(misaligned));
    EXPECT_FALSE(cache.Put(nullptr));
    EXPECT_EQ(cache.Take(SystemBlockCache::kMaxBlockSize + 1), nullptr);
    // A request too large for the cache passes through unchanged, as no class could take the block
    // back.
    EXPECT_EQ(cache.GetSystemRequestSize(SystemBlockCache::kMaxBlockSize + 1), SystemBlockCache::kMaxBlockSize + 1);
    EXPECT_EQ(cache.GetCachedBytes(), 0u);
    free(aligned);
}

TEST(SystemBlockCache, KeepsNothingWhenMadeWithoutFunctions)
{
    // Without functions to size and release blocks, the cache refuses them, finds nothing and does
    // not round requests up: 100 stays 100.
    SystemBlockCache cache(nullptr, nullptr);
    void* block = malloc(100);
    EXPECT_FALSE(cache.Put(block));
    EXPECT_EQ(cache.Take(100), nullptr);
    EXPECT_EQ(cache.GetSystemRequestSize(100), 100u);
    free(block);
}

TEST(SystemBlockCache, GivesBlocksOnlyToTheThreadThatKeptThemWhenThreadsShareTheCache)
{
    using namespace SystemBlockCacheTests;
    CountingCache cache;
    void* mine = NewBlock(cache, 300);
    ASSERT_TRUE(cache.Put(mine));
    const size_t keptHere = cache.GetCachedBytes();

    size_t theirSize = 0;
    size_t seenThere = 0;
    std::thread other(
        [&]
        {
            EXPECT_EQ(cache.Take(300), nullptr); // this thread's cache is empty
            void* theirs = NewBlock(cache, 300);
            // Measured on its own because this block may be larger than the one of the main
            // thread, though both requests are equal.
            theirSize = malloc_usable_size(theirs);
            ASSERT_TRUE(cache.Put(theirs));
            seenThere = cache.GetCachedBytes();
            // A thread's clean-up gives back its own blocks only.
            cache.ReleaseCallingThreadBlocks();
        });
    other.join();
    // GetCachedBytes sums over the threads, so the second thread also saw the block kept by the
    // first.
    EXPECT_EQ(seenThere, keptHere + theirSize);
    // Only the second thread's block went back to the system heap; the main thread's block must
    // survive that clean-up.
    EXPECT_EQ(s_Released.load(), 1);
    EXPECT_EQ(cache.GetCachedBytes(), keptHere);
    void* taken = cache.Take(300);
    EXPECT_EQ(taken, mine);
    free(taken); // taken back from the cache, so the test owns it again
}

TEST(SystemBlockCache, GivesEveryKeptBlockBackWhenTheCacheGoes)
{
    using namespace SystemBlockCacheTests;
    constexpr int kThreads = 4;
    constexpr int kBlocksEach = 5;
    {
        CountingCache cache;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [&cache, t]
                {
                    // Sizes run from 64 to 64 + 2800 + 3 = 2867, so each thread's five blocks are
                    // spread over the range and none may be refused.
                    for (int i = 0; i < kBlocksEach; ++i)
                        ASSERT_TRUE(cache.Put(NewBlock(cache, 64 + 700 * i + t)));
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        // The threads have ended without a clean-up call, and their blocks must still be kept. The
        // inner scope then destroys the cache, which has to give back all 4 * 5 = 20.
        EXPECT_EQ(s_Released.load(), 0);
    }
    EXPECT_EQ(s_Released.load(), kThreads * kBlocksEach);
}

#if defined(QUARN_ADDRESS_SANITIZER)
TEST(SystemBlockCache, PoisonsKeptBlocksWhenAddressSanitizerWatches)
{
    using namespace SystemBlockCacheTests;
    CountingCache cache;
    char* block = static_cast<char*>(NewBlock(cache, 100));
    ASSERT_TRUE(cache.Put(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    // Offset 99 is the last byte requested, so both ends of the block must be covered.
    EXPECT_TRUE(__asan_address_is_poisoned(block + 99));
    ASSERT_EQ(cache.Take(100), block);
    // Take must lift the poison before it returns the block, or the new owner's first access would
    // be reported.
    EXPECT_FALSE(__asan_address_is_poisoned(block));
    EXPECT_FALSE(__asan_address_is_poisoned(block + 99));
    free(block);
}
#endif
