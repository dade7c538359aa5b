/*
 * Checks how temporary memory requests reach the calling thread's own stack allocator through a
 * thread-local slot, and where they go when that stack is full or absent. Most tests use the
 * instance the memory manager owns, so sums and counts are compared with values taken beforehand.
 * Results seen on another thread are stored in locals and checked once that thread has ended.
 * Tests that make a second instance drive it from a fresh std::thread, because the instances share
 * one slot per thread. The shutdown pass runs in a child process.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>

namespace TLSAllocatorTests
{
using ThreadTempAllocator = TLSAllocator<StackAllocator>;

// The cast is unchecked, so it holds only while the manager binds kMemTempAlloc to this exact
// instantiation.
ThreadTempAllocator& GetThreadTemp()
{
    return *static_cast<ThreadTempAllocator*>(GetMemoryManager().GetAllocator(kMemTempAlloc));
}

// Asks by address, so a test learns where a block really landed and not just which label requested
// it. Call it while the block is live. The "(none)" text avoids building a std::string from a null
// pointer.
std::string OwnerName(const void* ptr)
{
    BaseAllocator* owner = GetMemoryManager().GetAllocatorContaining(ptr);
    return owner != nullptr ? owner->GetName() : "(none)";
}

// Thread::Run takes a plain function and a void pointer, so the std::function travels by address
// and must outlive the thread.
void* RunBody(void* userData)
{
    (*static_cast<std::function<void()>*>(userData))();
    return nullptr;
}

// Runs the body on an engine thread, which gets its temporary stack at start.
void RunOnEngineThread(uint32_t tempAllocatorSize, std::function<void()> body)
{
    Thread thread;
    thread.SetTempAllocatorSize(tempAllocatorSize);
    // The thread gets the address of this function's own parameter, so the wait below has to
    // finish before returning.
    thread.Run(&RunBody, &body);
    thread.WaitForExit(false);
}

// A stack allocator in a Manager-label record, as the memory manager makes them for threads.
StackAllocator* MakeStackRecord(size_t size)
{
    // The record's memory and the object in it are made separately. A test passes the result to
    // ThreadInitialize and does not free it itself.
    void* record = AllocateWithLabel(sizeof(StackAllocator), kMemManager, 64, __FILE__, __LINE__);
    return new (record) StackAllocator(size, kMemTempOverflow, "TEST_STACK");
}
} // namespace TLSAllocatorTests

TEST(TLSAllocator, ServesTempAllocFromTheMainThreadStackWhenAllocatedThroughTheManager)
{
    using namespace TLSAllocatorTests;
    ThreadTempAllocator& temp = GetThreadTemp();
    EXPECT_STREQ(temp.GetName(), "ALLOC_TEMP_THREAD");
    StackAllocator* stack = temp.GetThreadAllocator();
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(temp.IsAssigned());
    EXPECT_EQ(stack->GetConfiguredSize(), MemoryManager::kMainThreadTempAllocatorSize);
    EXPECT_EQ(stack->GetFallbackLabel().identifier, kMemTempJobAllocId);

    // The main thread's stack may already hold blocks, so the test compares with this value and
    // not with zero.
    const size_t usedBefore = stack->GetUsedBytes();
    void* ptr = AllocateWithLabel(200, kMemTempAlloc, 16, __FILE__, __LINE__);
    ASSERT_TRUE(stack->IsInBuffer(ptr));
    EXPECT_EQ(OwnerName(ptr), "ALLOC_TEMP_THREAD");
    EXPECT_EQ(temp.GetPtrSize(ptr), 200u);
    // The top block grows where it is.
    void* grown = ReallocateWithLabel(ptr, 4000, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    EXPECT_EQ(grown, ptr);
    EXPECT_EQ(temp.GetPtrSize(grown), 4000u);
    FreeWithLabel(grown, kMemTempAlloc);
    // Releasing the top block must give back its header and padding too, or the count would stay
    // above the starting value.
    EXPECT_EQ(stack->GetUsedBytes(), usedBefore);
    GetMemoryManager().ThreadFrameMaintenance();
    EXPECT_EQ(stack->GetCapacity(), MemoryManager::kMainThreadTempAllocatorSize);
}

TEST(TLSAllocator, OverflowsToTheThreadsFallbackLabelWhenTheStackIsFull)
{
    using namespace TLSAllocatorTests;
    // The main thread's overflow stays frame-scoped job memory; other threads use the general heap.
    std::string mainOwner;
    {
        // One byte more than the whole capacity cannot fit even in an empty stack, so the result
        // does not depend on what is already in use.
        const size_t size = GetThreadTemp().GetThreadAllocator()->GetCapacity() + 1;
        void* ptr = AllocateWithLabel(size, kMemTempAlloc, 16, __FILE__, __LINE__);
        // The owner is read before the release. The block is then freed under the label that
        // requested it, although another allocator holds it.
        mainOwner = OwnerName(ptr);
        FreeWithLabel(ptr, kMemTempAlloc);
    }
    EXPECT_EQ(mainOwner, "ALLOC_TEMP_JOB_4_FRAMES");

    std::string workerOwner;
    int workerFallback = -1;
    RunOnEngineThread(Thread::kDefaultTempAllocatorSize,
                      [&]
                      {
                          // Inside the body the lookup yields the worker's stack, not the main
                          // thread's, so its fallback label can differ.
                          workerFallback = GetThreadTemp().GetThreadAllocator()->GetFallbackLabel().identifier;
                          void* ptr = AllocateWithLabel(Thread::kDefaultTempAllocatorSize + 1, kMemTempAlloc, 16,
                                                        __FILE__, __LINE__);
                          workerOwner = OwnerName(ptr);
                          FreeWithLabel(ptr, kMemTempAlloc);
                      });
    EXPECT_EQ(workerFallback, kMemTempOverflowId);
    EXPECT_EQ(workerOwner, "ALLOC_DEFAULT");
}

TEST(TLSAllocator, GivesEachEngineThreadItsOwnStackAndSumsThemWhenThreadsRun)
{
    using namespace TLSAllocatorTests;
    ThreadTempAllocator& temp = GetThreadTemp();
    // The main thread's stack is already part of these sums, so the checks below look only at the
    // differences.
    const size_t reservedBefore = temp.GetReservedMemorySize();
    const size_t allocatedBefore = temp.GetAllocatedMemorySize();
    const size_t overheadBefore = temp.GetAllocatorOverhead();

    constexpr int kThreads = 3;
    // Three different sizes, so a stack handed to the wrong thread would show up in its configured
    // size.
    const uint32_t sizes[kThreads] = {16 * 1024, Thread::kDefaultTempAllocatorSize, 256 * 1024};
    struct Seen
    {
        StackAllocator* stack = nullptr;
        size_t configured = 0;
        bool inOwnBuffer = false;
        std::atomic<bool> holding{false};
    };
    Seen seen[kThreads];
    std::atomic<bool> release{false};
    // Threads, bodies and results live outside the loop because each running thread keeps using
    // its own elements until it is waited for.
    Thread threads[kThreads];
    std::function<void()> bodies[kThreads];
    for (int i = 0; i < kThreads; ++i)
    {
        // The index is captured by value: the loop variable changes and goes out of scope while
        // the threads still run.
        bodies[i] = [&, i]
        {
            Seen& mine = seen[i];
            mine.stack = GetThreadTemp().GetThreadAllocator();
            // A missing stack is recorded as size 0 and reported by the checks at the end, so the
            // worker does not dereference null.
            mine.configured = mine.stack != nullptr ? mine.stack->GetConfiguredSize() : 0;
            void* ptr = AllocateWithLabel(1000, kMemTempAlloc, 16, __FILE__, __LINE__);
            mine.inOwnBuffer = mine.stack != nullptr && mine.stack->IsInBuffer(ptr);
            mine.holding.store(true);
            while (!release.load())
                Thread::Sleep(0.001);
            FreeWithLabel(ptr, kMemTempAlloc);
        };
        threads[i].SetTempAllocatorSize(sizes[i]);
        threads[i].Run(&RunBody, &bodies[i]);
    }
    // The sums are stable only once all three threads hold their block at the same time.
    for (Seen& s : seen)
    {
        while (!s.holding.load())
            Thread::Sleep(0.001);
    }
    // Every live stack is registered: the sums see the three threads' stacks and blocks.
    EXPECT_EQ(temp.GetReservedMemorySize(),
              reservedBefore + 16 * 1024 + Thread::kDefaultTempAllocatorSize + 256 * 1024);
    // Allocated memory counts the requested bytes, 3 * 1000 = 3000. The three headers appear only
    // in the overhead.
    EXPECT_EQ(temp.GetAllocatedMemorySize(), allocatedBefore + 3 * 1000);
    EXPECT_EQ(temp.GetAllocatorOverhead(), overheadBefore + 3 * StackAllocator::kHeaderSize);
    // The threads spin until this is set, so it must come before the waits. The checks above are
    // EXPECT for the same reason: an early return would skip the release.
    release.store(true);
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    for (int i = 0; i < kThreads; ++i)
    {
        SCOPED_TRACE(testing::Message() << "thread " << i);
        EXPECT_NE(seen[i].stack, nullptr);
        EXPECT_NE(seen[i].stack, temp.GetThreadAllocator());
        EXPECT_EQ(seen[i].configured, sizes[i]);
        EXPECT_TRUE(seen[i].inOwnBuffer);
        // Comparing only with earlier threads covers each pair once: thread 2 against 0 and 1,
        // thread 1 against 0. The stacks are gone by now, so just their addresses are used.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(seen[i].stack, seen[j].stack);
    }
    // Each thread's stack went with its thread.
    EXPECT_EQ(temp.GetReservedMemorySize(), reservedBefore);
    EXPECT_EQ(temp.GetAllocatedMemorySize(), allocatedBefore);
}

TEST(TLSAllocator, FallsThroughToTempOverflowWhenTheThreadHasNoStack)
{
    using namespace TLSAllocatorTests;
    BaseAllocator* general = GetMemoryManager().GetAllocator(kMemDefault);
    const int generalBefore = general->GetNumberOfAllocations();
    // The flags and pointers start at the opposite of the expected result, so a step that never
    // ran fails its check.
    struct Seen
    {
        bool assigned = true;
        bool allocatorNull = false;
        void* direct = reinterpret_cast<void*>(1);
        void* directRealloc = reinterpret_cast<void*>(1);
        bool tookBlock = true;
        bool contains = true;
        std::string owner;
        std::string reallocOwner;
    } seen;
    // A plain std::thread never went through the engine's thread start.
    std::thread plain(
        [&]
        {
            ThreadTempAllocator& temp = GetThreadTemp();
            seen.assigned = temp.IsAssigned();
            seen.allocatorNull = temp.GetThreadAllocator() == nullptr;
            // A direct call returns null without a stack. The labelled call below succeeds, so the
            // fallback is applied above this class.
            seen.direct = temp.Allocate(64, 16);
            void* ptr = AllocateWithLabel(64, kMemTempAlloc, 16, __FILE__, __LINE__);
            seen.owner = OwnerName(ptr);
            // The block belongs to the general heap, so the reallocation, the lookup and the
            // release must all decline it and leave it usable for the labelled calls that follow.
            seen.directRealloc = temp.Reallocate(ptr, 128, 16);
            seen.contains = temp.Contains(ptr);
            seen.tookBlock = temp.TryDeallocate(ptr);
            ptr = ReallocateWithLabel(ptr, 128, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
            seen.reallocOwner = OwnerName(ptr);
            FreeWithLabel(ptr, kMemTempAlloc);
        });
    plain.join();
    EXPECT_FALSE(seen.assigned);
    EXPECT_TRUE(seen.allocatorNull);
    EXPECT_EQ(seen.direct, nullptr);
    EXPECT_EQ(seen.directRealloc, nullptr);
    EXPECT_FALSE(seen.contains);
    EXPECT_FALSE(seen.tookBlock);
    EXPECT_EQ(seen.owner, "ALLOC_DEFAULT");
    EXPECT_EQ(seen.reallocOwner, "ALLOC_DEFAULT");
    // One allocation, one reallocation and one release leave the count where it began, so neither
    // block leaked.
    EXPECT_EQ(general->GetNumberOfAllocations(), generalBefore);
}

TEST(TLSAllocator, LogsErrorAndStillServesWhenASecondInstanceIsMade)
{
    using namespace TLSAllocatorTests;
    const int instancesBefore = ThreadTempAllocator::GetInstanceCount();
    ASSERT_EQ(instancesBefore, 1);
    {
        // The capture has to exist before the constructor runs, since that is where the error is
        // logged.
        LogCapture capture;
        ThreadTempAllocator second("TEST_TLS");
        const auto entries = capture.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].message.c_str(),
                     "Only one instance of the TLS allocator is allowed because of TLS implementation");
        EXPECT_STREQ(entries[0].file.c_str(), "Runtime/Allocator/TLSAllocator");
        EXPECT_EQ(entries[0].line, 22);
        EXPECT_EQ(entries[0].mode, kModeError);
        EXPECT_EQ(ThreadTempAllocator::GetInstanceCount(), 2);

        // It works on a thread of its own, which is all the shared slot allows.
        size_t allocated = 0;
        bool inBuffer = false;
        bool assignedAfterCleanup = true;
        std::thread plain(
            [&]
            {
                StackAllocator* stack = MakeStackRecord(4096);
                // Fills this thread's slot and adds the stack to this instance's sums. Without it,
                // Allocate would return null.
                second.ThreadInitialize(stack);
                void* ptr = second.Allocate(100, 16);
                inBuffer = stack->IsInBuffer(ptr);
                allocated = second.GetAllocatedMemorySize();
                second.Deallocate(ptr);
                // Empties the slot and removes the stack from the sums, which is why the reserved
                // size is 0 afterwards.
                second.ThreadCleanup();
                assignedAfterCleanup = second.IsAssigned();
            });
        plain.join();
        EXPECT_TRUE(inBuffer);
        EXPECT_EQ(allocated, 100u);
        EXPECT_FALSE(assignedAfterCleanup);
        EXPECT_EQ(second.GetReservedMemorySize(), 0u);
    }
    EXPECT_EQ(ThreadTempAllocator::GetInstanceCount(), instancesBefore);
}

TEST(TLSAllocator, LeavesAllocatorOutOfTheSumsButServingWhenTheRegistryIsFull)
{
    using namespace TLSAllocatorTests;
    LogCapture capture; // the second instance's error is expected here
    ThreadTempAllocator second("TEST_TLS");
    constexpr size_t kSize = 1024;
    constexpr int kSlots = ThreadTempAllocator::kMaxRegisteredThreads;
    size_t reservedWhenFull = 0;
    bool lastServes = false;
    std::thread plain(
        [&]
        {
            // Each call takes a registry slot, as 128 threads would; the last one finds none.
            for (int i = 0; i <= kSlots; ++i)
                second.ThreadInitialize(MakeStackRecord(kSize));
            // With 128 slots the sum is 128 * 1024 = 131072 bytes, although 129 stacks exist.
            reservedWhenFull = second.GetReservedMemorySize();
            void* ptr = second.Allocate(32, 16);
            lastServes = second.GetThreadAllocator()->IsInBuffer(ptr);
            second.Deallocate(ptr);
            second.ThreadCleanup(); // destroys the unregistered one; the registered ones go with 'second'
        });
    plain.join();
    EXPECT_EQ(reservedWhenFull, kSlots * kSize);
    EXPECT_TRUE(lastServes);
    // The sum is unchanged by the cleanup, because the stack it destroyed was never counted.
    EXPECT_EQ(second.GetReservedMemorySize(), kSlots * kSize);
}

// The child exits with 0 only if the main thread had a stack before the pass, has none after it,
// and a labelled request then lands in the general heap. Any other outcome exits with 1 and fails
// the test.
TEST(TLSAllocatorDeathTest, ReadsNullOnEveryThreadWhenTheShutdownPassRemakesTheSlot)
{
    using namespace TLSAllocatorTests;
    // The real shutdown pass, so in a child process: afterwards TempAlloc is served elsewhere.
    EXPECT_EXIT(
        {
            const bool assignedBefore = GetThreadTemp().IsAssigned();
            InitCleanupRegistry::ExecuteCleanup();
            const bool assignedAfter = GetThreadTemp().IsAssigned();
            void* ptr = AllocateWithLabel(64, kMemTempAlloc, 16, __FILE__, __LINE__);
            const bool general = OwnerName(ptr) == "ALLOC_DEFAULT";
            FreeWithLabel(ptr, kMemTempAlloc);
            exit(assignedBefore && !assignedAfter && general ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
