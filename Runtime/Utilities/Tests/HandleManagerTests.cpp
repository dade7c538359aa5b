/*
 * Exercises a manager that issues small dense integers as handles and keeps arrays owned by others
 * in step with them. Allocate takes a waiting freed handle if the reuse delay allows it, otherwise
 * the next unused number, and grows the capacity and the registered arrays when that number does
 * not fit. Issuing a handle writes its initial bit or value, freeing it writes the opposite state.
 * Owners register the address of their pointer, so the manager can replace the storage, and
 * unregister before the manager goes away.
 */
#include "Runtime/Utilities/HandleManager.h"

#include "Runtime/Core/Tests/AllocationRecorder.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace HandleManagerTestsLocal
{
// An owner with one value array: each handle's element is 7 while issued and -1 while free.
struct ValueOwner
{
    // The manager keeps the address of m_Values and writes a new pointer there when the array
    // grows, so the owner must stay at one address while registered. The manager must also be
    // declared before the owner: locals die in reverse order, and the destructor still calls it.
    explicit ValueOwner(HandleManager& manager) : m_Manager(manager)
    {
        manager.RegisterValueArray(sizeof(int32_t), reinterpret_cast<void**>(&m_Values), &kIssued, &kFreed);
    }
    ~ValueOwner() { m_Manager.UnregisterValueArray(reinterpret_cast<void**>(&m_Values)); }

    static constexpr int32_t kIssued = 7;
    static constexpr int32_t kFreed = -1;
    HandleManager& m_Manager;
    int32_t* m_Values = nullptr;
};

std::vector<uint32_t> AllocateN(HandleManager& manager, int count)
{
    std::vector<uint32_t> handles;
    for (int i = 0; i < count; ++i)
        handles.push_back(manager.Allocate());
    return handles;
}
} // namespace HandleManagerTestsLocal

TEST(HandleManager, IssuesDenseHandlesAndDoublesCapacityWhenFull)
{
    HandleManager manager;
    // Growth happens only when the next number does not fit: handle 2 moves the capacity from 2 to
    // 4, handle 3 still fits, and handle 4 moves it to 8.
    const int32_t expectedCapacity[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (uint32_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << i);
        EXPECT_EQ(manager.Allocate(), i);
        EXPECT_EQ(manager.GetCapacity(), expectedCapacity[i]);
    }
    EXPECT_EQ(manager.GetHandleCount(), 9u);
}

// Without a delay the freed handles act as a stack, the last one in being the first one out.
TEST(HandleManager, ReusesNewestFreedHandleFirstWhenDelayIsZero)
{
    HandleManager manager;
    HandleManagerTestsLocal::AllocateN(manager, 3);
    manager.Free(1);
    manager.Free(2);
    EXPECT_EQ(manager.Allocate(), 2u);
    EXPECT_EQ(manager.Allocate(), 1u);
    EXPECT_EQ(manager.Allocate(), 3u); // nothing waits: a new handle
}

// With a delay the freed handles act as a queue. The delay is the number that must stay waiting,
// so a handle comes back only after that many later frees.
TEST(HandleManager, ReusesOldestFreedHandleOnlyWhenMoreThanDelayWait)
{
    HandleManager manager;
    manager.SetReuseDelay(2);
    HandleManagerTestsLocal::AllocateN(manager, 4);
    manager.Free(0);
    manager.Free(1);
    EXPECT_EQ(manager.Allocate(), 4u); // two wait: not more than the delay
    manager.Free(2);
    EXPECT_EQ(manager.Allocate(), 0u); // three wait: the oldest comes back
    EXPECT_EQ(manager.Allocate(), 5u); // two wait again
    EXPECT_EQ(manager.GetFreeCount(), 2u);
    manager.Free(3);
    EXPECT_EQ(manager.Allocate(), 1u);
    EXPECT_EQ(manager.Allocate(), 6u);
}

// Many frees and reuses through the delayed queue: every freed handle comes back exactly once,
// in the order it was freed, however often the queue's consumed front is dropped.
TEST(HandleManager, ReturnsFreedHandlesInFreeOrderWhenQueueCompactsRepeatedly)
{
    const uint32_t delays[] = {1, 3, 8};
    for (uint32_t delay : delays)
    {
        SCOPED_TRACE(testing::Message() << "delay " << delay);
        HandleManager manager;
        manager.SetReuseDelay(delay);
        std::vector<uint32_t> live = HandleManagerTestsLocal::AllocateN(manager, 64);
        std::vector<uint32_t> freedOrder;
        std::vector<uint32_t> reusedOrder;
        for (int round = 0; round < 200; ++round)
        {
            // Each round removes one handle and adds one, so live stays at 64 entries; the step of
            // 7 picks victims from scattered places, which keeps the free order different from the
            // numeric order.
            const uint32_t victim = live[(round * 7) % live.size()];
            live.erase(live.begin() + (round * 7) % live.size());
            manager.Free(victim);
            freedOrder.push_back(victim);
            const uint32_t waitingBefore = manager.GetFreeCount();
            const uint32_t handle = manager.Allocate();
            live.push_back(handle);
            // With a delay of 8, the first eight rounds see 1 to 8 handles waiting and get new
            // ones; from the ninth round on, 9 wait and the oldest returns, which makes 192 reuses
            // in 200 rounds.
            if (waitingBefore > delay)
                reusedOrder.push_back(handle);
            else
                EXPECT_EQ(handle, manager.GetHandleCount() - 1); // a new one
        }
        ASSERT_LE(reusedOrder.size(), freedOrder.size());
        for (size_t i = 0; i < reusedOrder.size(); ++i)
            EXPECT_EQ(reusedOrder[i], freedOrder[i]) << "reuse " << i;
        EXPECT_EQ(manager.GetFreeCount(), freedOrder.size() - reusedOrder.size());
    }
}

// The counter follows the bits through Allocate, Set and Free. A set that starts true therefore
// counts the handles in use, while one that starts false counts those marked since they were
// issued.
TEST(HandleManager, CountsIssuedHandlesWhenBitSetStartsTrue)
{
    HandleManager manager;
    HandleManager::ScopedBitSetWithCounter live(manager, true);
    HandleManager::ScopedBitSetWithCounter dirty(manager, false);
    HandleManagerTestsLocal::AllocateN(manager, 3);
    dirty.Set(2);
    manager.Free(1);
    EXPECT_EQ(live.GetCount(), 2u);
    EXPECT_TRUE(live.IsSet(0));
    EXPECT_FALSE(live.IsSet(1));
    EXPECT_TRUE(live.IsSet(2));
    EXPECT_EQ(dirty.GetCount(), 1u);
    manager.Free(2); // a set bit is uncounted and cleared by Free
    EXPECT_EQ(dirty.GetCount(), 0u);
    EXPECT_FALSE(dirty.IsSet(2));
    EXPECT_EQ(manager.Allocate(), 2u);
    EXPECT_EQ(live.GetCount(), 2u);
    EXPECT_FALSE(dirty.IsSet(2)); // reissued with the initial value
}

// Bits past the first word: the words grow with the capacity and keep the bits already set.
TEST(HandleManager, KeepsBitsAcrossWordsWhenCapacityGrows)
{
    // 100 handles raise the capacity to 128, which is four words of 32 bits. The loop frees 0, 3,
    // ... 99, so cleared and kept bits alternate across the word borders.
    HandleManager manager;
    HandleManager::ScopedBitSet bits(manager, true);
    HandleManagerTestsLocal::AllocateN(manager, 100);
    for (uint32_t handle = 0; handle < 100; handle += 3)
        manager.Free(handle);
    for (uint32_t handle = 0; handle < 100; ++handle)
        EXPECT_EQ(bits.IsSet(handle), handle % 3 != 0) << "handle " << handle;
}

TEST(HandleManager, WritesValueOnIssueAndOnFreeWhenValueArrayRegistered)
{
    using HandleManagerTestsLocal::ValueOwner;
    HandleManager manager;
    ValueOwner owner(manager);
    EXPECT_EQ(owner.m_Values, nullptr); // nothing issued, nothing allocated
    HandleManagerTestsLocal::AllocateN(manager, 5);
    manager.Free(3);
    const int32_t expected[] = {7, 7, 7, -1, 7};
    for (uint32_t handle = 0; handle < 5; ++handle)
        EXPECT_EQ(owner.m_Values[handle], expected[handle]) << "handle " << handle;
    EXPECT_EQ(manager.Allocate(), 3u);
    EXPECT_EQ(owner.m_Values[3], ValueOwner::kIssued);
}

TEST(HandleManager, GrowsOwnerArraysUnderDefaultLabelWhenCapacityGrows)
{
    using Kind = RecordedAllocation::Kind;
    HandleManager manager;
    HandleManager::ScopedBitSet bits(manager, false);
    HandleManagerTestsLocal::ValueOwner owner(manager);
    // Created after both registrations, so it sees only what the allocations below cause.
    AllocationRecorder recorder;
    HandleManagerTestsLocal::AllocateN(manager, 33);
    // Capacity 1, 2, 4, ... 64: seven growths of the value array; the bit set's word count
    // changes only at 1 (one word) and 64 (two words).
    size_t bitSetGrowths = 0;
    size_t valueGrowths = 0;
    for (const RecordedAllocation& record : recorder.Records())
    {
        if (record.kind != Kind::Reallocate && record.kind != Kind::Allocate)
            continue;
        // Only the recorded line tells the two arrays apart here. If HandleManager reported other
        // lines for these allocations, the records would be skipped and both counts at the end
        // would come out too low.
        if (record.line == 248)
            ++bitSetGrowths;
        else if (record.line == 253)
        {
            ++valueGrowths;
            EXPECT_EQ(record.size % sizeof(int32_t), 0u);
        }
        else
            continue;
        EXPECT_EQ(record.label, kMemDefault);
        EXPECT_EQ(record.alignment, 16u);
        EXPECT_STREQ(record.file, "Runtime/Utilities/HandleManager");
    }
    EXPECT_EQ(bitSetGrowths, 2u);
    EXPECT_EQ(valueGrowths, 7u);
    EXPECT_EQ(manager.GetCapacity(), 64);
}

TEST(HandleManager, FreesOwnerArrayAndKeepsOthersWhenUnregistered)
{
    HandleManager manager;
    uint32_t* first = nullptr;
    uint32_t* second = nullptr;
    uint32_t firstCount = 0;
    uint32_t secondCount = 0;
    // Registered by hand instead of through a scoped set, so the test can drop the first
    // registration while the second lives on. The manager then has to free the storage and null
    // the pointer itself.
    manager.RegisterBitSet(&first, &firstCount, true);
    manager.RegisterBitSet(&second, &secondCount, true);
    HandleManagerTestsLocal::AllocateN(manager, 3);
    manager.UnregisterBitSet(&first); // the last registration moves into its place
    EXPECT_EQ(first, nullptr);
    manager.Allocate();
    // The fourth handle counts only in the second set; firstCount keeps the 3 it held when its
    // registration ended.
    EXPECT_EQ(secondCount, 4u);
    EXPECT_EQ(firstCount, 3u); // no longer written
    manager.UnregisterBitSet(&second);
    EXPECT_EQ(second, nullptr);
    manager.Allocate(); // no registrations left: nothing is written
}

TEST(HandleManager, GivesStorageToRegistrationWhenHandlesWereAlreadyIssued)
{
    HandleManager manager;
    HandleManagerTestsLocal::AllocateN(manager, 3); // capacity 4: the next handle needs no growth
    HandleManager::ScopedBitSetWithCounter late(manager, true);
    HandleManagerTestsLocal::ValueOwner owner(manager);
    ASSERT_NE(late.GetWords(), nullptr);
    ASSERT_NE(owner.m_Values, nullptr);
    // Handle 0 is in use, yet reads as freed: late storage starts in the freed state for the
    // handles already issued. In the same way the late bit set counts only handle 3, issued after
    // it was registered.
    EXPECT_EQ(owner.m_Values[0], HandleManagerTestsLocal::ValueOwner::kFreed);
    EXPECT_EQ(manager.Allocate(), 3u);
    EXPECT_TRUE(late.IsSet(3));
    EXPECT_FALSE(late.IsSet(0));
    EXPECT_EQ(late.GetCount(), 1u);
    EXPECT_EQ(owner.m_Values[3], HandleManagerTestsLocal::ValueOwner::kIssued);
}

TEST(HandleManager, IssuesFromZeroWithCleanCountsWhenReset)
{
    HandleManager manager;
    HandleManager::ScopedBitSetWithCounter live(manager, true);
    HandleManagerTestsLocal::AllocateN(manager, 5);
    manager.Free(4);
    manager.Reset();
    // Handle 4 was waiting for reuse. Reset must drop it as well, or the next Allocate would give
    // 4 instead of 0.
    EXPECT_EQ(manager.GetFreeCount(), 0u);
    EXPECT_EQ(manager.GetHandleCount(), 0u);
    EXPECT_EQ(manager.GetCapacity(), 8); // capacity stays
    EXPECT_EQ(live.GetCount(), 0u);
    EXPECT_EQ(manager.Allocate(), 0u);
    EXPECT_EQ(manager.Allocate(), 1u);
    EXPECT_EQ(live.GetCount(), 2u);
    // Handle 2 was set before the reset and has not been issued again, so its old bit must be
    // gone.
    EXPECT_FALSE(live.IsSet(2));
}

TEST(HandleManager, RefusesAndReportsWhenFreeingHandleNeverIssued)
{
    HandleManager manager;
    HandleManager::ScopedBitSetWithCounter live(manager, true);
    HandleManagerTestsLocal::AllocateN(manager, 2);
    // Must exist before the bad Free, since it is asked for the entry that call logs.
    LogCapture capture;
    manager.Free(1000); // would write far past the bit words
    EXPECT_TRUE(capture.HasEntryContaining("HandleManager: freeing handle 1000, which was never issued"));
    EXPECT_EQ(manager.GetFreeCount(), 0u);
    EXPECT_EQ(live.GetCount(), 2u);
    // The refused handle did not join the free ones: the next number is 2, not 1000.
    EXPECT_EQ(manager.Allocate(), 2u);
}
