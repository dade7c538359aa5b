#include "Runtime/Scripting/ManagedTempMemScope.h"

#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

TEST(ManagedTempMemScope, UsesTwoPooledAllocatorsWhenScopesNest)
{
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
    StackAllocator* outerAllocator = nullptr;
    StackAllocator* innerAllocator = nullptr;
    {
        ManagedTempMemScope outer(true);
        outerAllocator = &outer.GetAllocator();
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
        {
            ManagedTempMemScope inner(false);
            innerAllocator = &inner.GetAllocator();
            EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &inner);
            EXPECT_NE(innerAllocator, outerAllocator);
        }
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
    }
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
    const size_t pooled = GetManagedTempMemPoolSize();
    EXPECT_GE(pooled, 2u);

    // Both came back: the same two serve the next nesting, and no new one is made.
    {
        ManagedTempMemScope outer(true);
        ManagedTempMemScope inner(true);
        EXPECT_TRUE((&outer.GetAllocator() == outerAllocator || &outer.GetAllocator() == innerAllocator));
        EXPECT_TRUE((&inner.GetAllocator() == outerAllocator || &inner.GetAllocator() == innerAllocator));
        EXPECT_EQ(GetManagedTempMemPoolSize(), pooled - 2);
    }
    EXPECT_EQ(GetManagedTempMemPoolSize(), pooled);
}

TEST(ManagedTempMemScope, FreesWhatItHoldsWhenItCloses)
{
    StackAllocator* allocator = nullptr;
    {
        ManagedTempMemScope scope(true);
        allocator = &scope.GetAllocator();
        char* small = static_cast<char*>(scope.Allocate(100));
        char* aligned = static_cast<char*>(scope.Allocate(64, 64));
        // Larger than the allocator's block: served by the heap, freed at the close all the same.
        char* large = static_cast<char*>(scope.Allocate(ManagedTempMemScope::kAllocatorBlockSize * 2));
        ASSERT_NE(small, nullptr);
        ASSERT_NE(large, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
        memset(small, 1, 100);
        memset(large, 2, ManagedTempMemScope::kAllocatorBlockSize * 2);
        EXPECT_TRUE(allocator->IsInBuffer(small));
        EXPECT_FALSE(allocator->IsInBuffer(large));
        EXPECT_GE(allocator->GetNumberOfAllocations(), 2);
    }
    EXPECT_TRUE(allocator->IsEmpty());
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), 0);
}

TEST(ManagedTempMemScope, KeepsTheCurrentScopePerThreadWhenThreadsOpenScopes)
{
    ManagedTempMemScope mainScope(true);
    ManagedTempMemScope* seenOnWorker = &mainScope;
    StackAllocator* workerAllocator = nullptr;
    std::thread worker(
        [&]
        {
            ManagedTempMemScope* before = ManagedTempMemScope::GetCurrent();
            ManagedTempMemScope scope(false);
            workerAllocator = &scope.GetAllocator();
            scope.Allocate(32);
            seenOnWorker = before;
        });
    worker.join();
    EXPECT_EQ(seenOnWorker, nullptr);
    EXPECT_NE(workerAllocator, &mainScope.GetAllocator());
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &mainScope);
}

TEST(ManagedTempMemScope, WrapsBehaviourWalksWhenThePoolExists)
{
    // Start-up created the pool, which installed the walk scope of the behaviour managers.
    const BehaviourWalkScopeFunction scope = GetBehaviourWalkScope();
    ASSERT_NE(scope, nullptr);
    ManagedTempMemScope* seen = nullptr;
    scope([](void* context) { *static_cast<ManagedTempMemScope**>(context) = ManagedTempMemScope::GetCurrent(); },
          &seen);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
}
