/*
 * Checks a heap of small size classes by its answers about ownership and by its byte counters.
 * Blocks go out through Allocate and come back through TryDeallocate or ReleaseIfInRange, while
 * the tests keep their own sums and compare them with GetLiveBytes and GetCachedBytes. A released
 * block stays with the thread that released it until ReleaseCallingThreadBlocks hands that
 * thread's stock to a shared pool. The tests with several threads join them before they compare
 * the totals, since a sum taken while blocks still move would not be exact.
 */
#include "Runtime/Allocator/SmallBlockHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

TEST(SmallBlockHeap, OwnsOnlyTheStartsOfItsLiveBlocksAndRefusesASecondRelease)
{
    // The ends of the served range are 1 and kMaxBlockSize. The pairs 16 and 17, and 256 and 257,
    // check that one byte more still gets a block that is large enough.
    const size_t sizes[] = {1, 16, 17, 256, 257, 1000, SmallBlockHeap::kMaxBlockSize};
    SmallBlockHeap heap;
    int onStack = 0;
    void* foreign = malloc(64);
    for (size_t size : sizes)
    {
        SCOPED_TRACE(testing::Message() << "size=" << size);
        char* ptr = static_cast<char*>(heap.Allocate(size));
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 16, 0u);
        // The heap reports the size of the class, not of the request, so the byte counts below
        // also move by class sizes.
        EXPECT_EQ(heap.GetBlockSize(ptr), SmallBlockHeap::GetClassSize(SmallBlockHeap::GetClass(size)));
        EXPECT_GE(heap.GetBlockSize(ptr), size);
        EXPECT_TRUE(heap.Contains(ptr));
        // An offset of 16 keeps the alignment of a real block, so the refusal cannot come from
        // misalignment alone.
        EXPECT_FALSE(heap.Contains(ptr + 16)) << "inside the block";
        EXPECT_FALSE(heap.TryDeallocate(ptr + 16));
        EXPECT_TRUE(heap.Contains(ptr)) << "a refused release changes nothing";
        ASSERT_TRUE(heap.TryDeallocate(ptr));
        EXPECT_FALSE(heap.Contains(ptr));
        EXPECT_FALSE(heap.TryDeallocate(ptr)) << "a released block is no longer the heap's";
        // The release of the global delete: any pointer of the range is the heap's to keep or refuse,
        // never the system heap's.
        char* again = static_cast<char*>(heap.Allocate(size));
        // Read while the block is live, so the first release must add exactly one class size and
        // the second must add nothing. The second still returns true: the result tells that the
        // address lies in the heap's range, not that a block was released.
        const size_t cached = heap.GetCachedBytes();
        EXPECT_TRUE(heap.ReleaseIfInRange(again));
        EXPECT_FALSE(heap.Contains(again));
        EXPECT_EQ(heap.GetCachedBytes(), cached + heap.GetClassSize(SmallBlockHeap::GetClass(size)));
        EXPECT_TRUE(heap.ReleaseIfInRange(again)) << "a second release is refused in the range";
        EXPECT_EQ(heap.GetCachedBytes(), cached + heap.GetClassSize(SmallBlockHeap::GetClass(size)));
    }
    EXPECT_FALSE(heap.Contains(&onStack));
    EXPECT_FALSE(heap.Contains(foreign));
    EXPECT_FALSE(heap.TryDeallocate(foreign));
    // False leaves the pointer with the caller, which is why the test still frees this block
    // itself at the end.
    EXPECT_FALSE(heap.ReleaseIfInRange(foreign));
    EXPECT_FALSE(heap.ReleaseIfInRange(nullptr));
    EXPECT_FALSE(heap.Contains(nullptr));
    EXPECT_EQ(heap.Allocate(SmallBlockHeap::kMaxBlockSize + 1), nullptr);
    free(foreign);
}

// Every block handed out during a churn of random sizes, past the thread's capacity so blocks also
// go through the shared pool: the live bytes are those of the blocks held at each step, and at the end
// every block the heap ever handed out waits released, none counted twice.
TEST(SmallBlockHeap, CountsLiveAndKeptBytesExactlyAfterAChurnOfRandomSizes)
{
    SmallBlockHeap heap;
    // The fixed seed repeats the same sequence in each run, so a failing step can be reached
    // again.
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> size(1, SmallBlockHeap::kMaxBlockSize);
    std::vector<void*> held;
    std::map<void*, size_t> everHanded;
    size_t liveBytes = 0;
    for (int step = 0; step < 20000; ++step)
    {
        // Grows to about 300 blocks, then shrinks to none: whole classes go to the pool and back.
        const bool grow = step < 10000 ? random() % 4 != 0 : random() % 4 == 0;
        // Allocating when nothing is held also keeps the modulo by held.size() below from dividing
        // by zero.
        if (grow || held.empty())
        {
            void* ptr = heap.Allocate(size(random));
            ASSERT_NE(ptr, nullptr);
            // For an address seen before, emplace keeps the first entry. A reused block is
            // therefore compared with its first size and adds to the final sum once.
            const auto [entry, first] = everHanded.emplace(ptr, heap.GetBlockSize(ptr));
            ASSERT_EQ(entry->second, heap.GetBlockSize(ptr)) << "a block stays in its class";
            liveBytes += heap.GetBlockSize(ptr);
            held.push_back(ptr);
        }
        else
        {
            const size_t index = random() % held.size();
            liveBytes -= heap.GetBlockSize(held[index]);
            ASSERT_TRUE(heap.TryDeallocate(held[index]));
            // Moving the last entry into the gap removes the block without shifting the rest. The
            // order does not matter because the next index is random.
            held[index] = held.back();
            held.pop_back();
        }
        ASSERT_EQ(heap.GetLiveBytes(), liveBytes) << "step " << step;
    }
    for (void* ptr : held)
        ASSERT_TRUE(heap.TryDeallocate(ptr));
    size_t handedBytes = 0;
    for (const auto& [ptr, bytes] : everHanded)
        handedBytes += bytes;
    EXPECT_EQ(heap.GetLiveBytes(), 0u);
    // The sum holds only addresses that were handed out, so span space that no request has reached
    // must not count as cached while its thread still holds it.
    EXPECT_EQ(heap.GetCachedBytes(), handedBytes);
}

TEST(SmallBlockHeap, KeepsABlockReleasedOnAnotherThreadForTheReleasingThread)
{
    SmallBlockHeap heap;
    std::vector<void*> blocks;
    for (int i = 0; i < 16; ++i)
        blocks.push_back(heap.Allocate(48));
    std::vector<void*> reused;
    std::thread other(
        [&]
        {
            for (void* block : blocks)
                EXPECT_TRUE(heap.TryDeallocate(block));
            for (void* block : blocks)
                EXPECT_FALSE(heap.Contains(block));
            // The slot is asked for inside the lambda because it belongs to the calling thread.
            // The blocks were allocated elsewhere, yet all 768 bytes must appear under the thread
            // that released them.
            EXPECT_EQ(heap.GetCachedBytesOfSlot(AllocationStatistics::GetCallingThreadSlot()), 16 * 48u);
            // A request of 40 bytes is served by the 48-byte class, so these sixteen requests can
            // use up exactly the sixteen blocks just released.
            for (size_t i = 0; i < blocks.size(); ++i)
                reused.push_back(heap.Allocate(40));
            for (void* block : reused)
                EXPECT_TRUE(heap.TryDeallocate(block));
            heap.ReleaseCallingThreadBlocks();
        });
    other.join();
    // Both lists are sorted because only the set of addresses matters, not the order in which the
    // blocks are reused.
    std::sort(blocks.begin(), blocks.end());
    std::sort(reused.begin(), reused.end());
    EXPECT_EQ(reused, blocks) << "the releasing thread serves its class from the blocks it released";
    EXPECT_EQ(heap.GetLiveBytes(), 0u);
}

// A thread that ends gives its blocks and the untouched rest of its span to the pool, where the next
// thread finds them: nothing the thread had is lost, and nothing is counted twice.
TEST(SmallBlockHeap, GivesAnEndingThreadsBlocksAndSpanToThePool)
{
    SmallBlockHeap heap;
    constexpr size_t kSize = 64;
    std::set<void*> ofTheThread;
    int endedSlot = -1;
    std::thread ending(
        [&]
        {
            std::vector<void*> blocks;
            for (int i = 0; i < 100; ++i)
                blocks.push_back(heap.Allocate(kSize));
            ofTheThread.insert(blocks.begin(), blocks.end());
            for (void* block : blocks)
                heap.TryDeallocate(block);
            // Runs after the releases, so all 100 blocks are in the thread's stock when it goes to
            // the pool. The slot must then read zero.
            heap.ReleaseCallingThreadBlocks();
            endedSlot = AllocationStatistics::GetCallingThreadSlot();
            EXPECT_EQ(heap.GetCachedBytesOfSlot(endedSlot), 0u);
        });
    ending.join();
    ASSERT_EQ(heap.GetSpanBytes(), SmallBlockHeap::kSpanSize);
    // The span's blocks: 16-byte headers between them, after the span's own first 48 bytes.
    const size_t spanBlocks = (SmallBlockHeap::kSpanSize - 48) / (kSize + 16);
    // Counts blocks of the span that were never handed out too: 100 blocks with their headers take
    // only 100 * 80 = 8000 bytes, and the rest was given up with them.
    EXPECT_EQ(heap.GetCachedBytes(), spanBlocks * kSize);
    EXPECT_EQ(heap.GetLiveBytes(), 0u);

    // A set drops repeated addresses, so its size shows whether a block was handed out twice.
    std::set<void*> taken;
    for (size_t i = 0; i < spanBlocks; ++i)
        taken.insert(heap.Allocate(kSize));
    EXPECT_EQ(heap.GetSpanBytes(), SmallBlockHeap::kSpanSize) << "served from the pool, no span carved";
    EXPECT_EQ(taken.size(), spanBlocks);
    // std::includes needs sorted ranges, which iterating over std::set gives.
    EXPECT_TRUE(std::includes(taken.begin(), taken.end(), ofTheThread.begin(), ofTheThread.end()));
    EXPECT_EQ(heap.GetLiveBytes(), spanBlocks * kSize);
    for (void* block : taken)
        EXPECT_TRUE(heap.TryDeallocate(block));
    heap.ReleaseCallingThreadBlocks();
    EXPECT_EQ(heap.GetLiveBytes(), 0u);
    // Moving blocks from a thread to the pool leaves the cached total as it is; only the holder
    // changes.
    EXPECT_EQ(heap.GetCachedBytes(), spanBlocks * kSize);
}

TEST(SmallBlockHeap, OwnsOnlyHandedOutBlocksAndCountsThemExactlyWhenThreadsFreeEachOthersBlocks)
{
    // Each thread churns blocks and hands every eighth to its neighbour to release; some threads end
    // with their blocks kept, the others give them to the pool.
    constexpr int kThreads = 8;
    constexpr int kLive = 32;
    constexpr int kSteps = 20000;
    SmallBlockHeap heap;
    // Slot t holds at most one block on its way to thread t. Both sides use exchange, so exactly
    // one of them receives a given block and releases it.
    std::atomic<void*> mailboxes[kThreads] = {};
    // The threads count failures here, and the test checks the sum once after the joins.
    std::atomic<int> failures{0};
    // Sized before any thread starts. Each thread then touches only its own inner vector, so no
    // lock is needed.
    std::vector<std::vector<void*>> live(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The index is captured by value because the loop changes t while the threads run.
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(11u + static_cast<uint32_t>(t));
                std::uniform_int_distribution<size_t> size(1, SmallBlockHeap::kMaxBlockSize);
                auto release = [&](void* block)
                {
                    failures += heap.Contains(block) ? 0 : 1;
                    failures += heap.TryDeallocate(block) ? 0 : 1;
                };
                for (int i = 0; i < kLive; ++i)
                    live[t].push_back(heap.Allocate(size(random)));
                for (int step = 0; step < kSteps; ++step)
                {
                    // A reference to the entry: the block in it is released or passed on below,
                    // then the entry takes a new one, so it holds a live block again at the end of
                    // the step.
                    void*& block = live[t][random() % kLive];
                    failures += heap.Contains(static_cast<char*>(block) + 16) ? 1 : 0;
                    if (step % 8 == 0)
                    {
                        // If the neighbour has not collected the last block yet, the exchange
                        // returns it and this thread releases it instead.
                        if (void* previous = mailboxes[(t + 1) % kThreads].exchange(block))
                            release(previous);
                    }
                    else
                    {
                        release(block);
                    }
                    block = heap.Allocate(size(random));
                    failures += block != nullptr && reinterpret_cast<uintptr_t>(block) % 16 == 0 ? 0 : 1;
                    if (void* received = mailboxes[t].exchange(nullptr))
                        release(received);
                }
                if (t % 2 == 0)
                    heap.ReleaseCallingThreadBlocks();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);

    std::vector<void*> stillLive;
    for (const std::vector<void*>& blocks : live)
        stillLive.insert(stillLive.end(), blocks.begin(), blocks.end());
    for (std::atomic<void*>& mailbox : mailboxes)
    {
        // A block can remain here when its receiver made its last check before the sender's last
        // exchange. It is still live and must be counted with the 8 * 32 blocks of the threads.
        if (void* block = mailbox.load())
            stillLive.push_back(block);
    }
    size_t liveBytes = 0;
    for (void* block : stillLive)
    {
        ASSERT_TRUE(heap.Contains(block));
        liveBytes += heap.GetBlockSize(block);
    }
    EXPECT_EQ(heap.GetLiveBytes(), liveBytes);
    const size_t cachedBefore = heap.GetCachedBytes();
    for (void* block : stillLive)
        ASSERT_TRUE(heap.TryDeallocate(block));
    EXPECT_EQ(heap.GetLiveBytes(), 0u);
    // Releasing must move exactly the live bytes to the cached side, whichever thread first
    // allocated the blocks.
    EXPECT_EQ(heap.GetCachedBytes(), cachedBefore + liveBytes);
}
