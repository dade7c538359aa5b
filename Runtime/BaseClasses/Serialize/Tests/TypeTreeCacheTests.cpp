// TypeTreeCache: keys of (flags, class), find and insert with the first insert winning, script trees,
// and Clear releasing the cached trees. Tests end frames so retired tables are freed.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeCache.h"

#include <gtest/gtest.h>

namespace TypeTreeCacheTestsLocal
{
// Fixture that empties the process-wide cache after each test, so trees and script hashes of one
// test cannot be found by the next.
class TypeTreeCacheTest : public testing::Test
{
protected:
    void TearDown() override
    {
        TypeTreeCache::Clear();
        // Comes after Clear, because the tables retired there are freed by the end-of-frame
        // callbacks.
        TriggerEndOfFrameCallbacks();
        TriggerEndOfFrameCallbacks();
    }

    // A shared tree generated from a behaviour, as the generating side caches it.
    static TypeTreeData* GenerateSharedTree(InstructionFlags flags)
    {
        TransferTestBehaviour* behaviour = CreateTestObject<TransferTestBehaviour>();
        TypeTree tree(kMemTypeTree, true);
        GenerateObjectTree(*behaviour, tree, flags);
        DestroySingleObject(behaviour);
        TypeTreeData* data = &tree.GetData();
        // The local tree gives up its own reference when the function returns, so without this one
        // the returned data would be gone. The caller passes the reference to Insert or releases
        // it.
        data->Retain(); // the reference the cache entry will hold
        return data;
    }
};
} // namespace TypeTreeCacheTestsLocal

using TypeTreeCacheLocalTest = TypeTreeCacheTestsLocal::TypeTreeCacheTest;

TEST(TypeTreeCache, SeparatesKeysWhenFlagsOrClassesDiffer)
{
    const uint64_t plain = TypeTreeCache::ComputeKey(0, 1);
    EXPECT_NE(plain, TypeTreeCache::ComputeKey(kTransferLayoutComparison, 1));
    EXPECT_NE(plain, TypeTreeCache::ComputeKey(0, 2));
    // The script hash is passed by address and may be left out; giving one must change the key
    // even with equal flags and class.
    const uint64_t scriptHash = 1234;
    EXPECT_NE(plain, TypeTreeCache::ComputeKey(0, 1, &scriptHash));
    EXPECT_EQ(plain, TypeTreeCache::ComputeKey(0, 1)) << "the same inputs give the same key";
}

TEST_F(TypeTreeCacheLocalTest, ReturnsTheMissingEntryWhenKeyIsAbsent)
{
    // An absent key gives an entry marked missing with null data, so callers test that mark
    // instead of comparing with an end position.
    const TypeTreeCache::CachedTypeTreeData entry = TypeTreeCache::Find(TypeTreeCache::ComputeKey(0, 987654));
    EXPECT_EQ(entry.missing, 1);
    EXPECT_EQ(entry.flags, 0u);
    EXPECT_EQ(entry.data, nullptr);
}

TEST_F(TypeTreeCacheLocalTest, KeepsTreesForFlagsZeroAnd0x2000ApartWhenBothAreInserted)
{
    TransferTestBehaviour* behaviour = CreateTestObject<TransferTestBehaviour>();
    // Both keys are computed while the behaviour exists; they are plain numbers and stay usable
    // after it is destroyed.
    const uint64_t plainKey = TypeTreeCache::ComputeKey(0, *behaviour);
    const uint64_t comparisonKey = TypeTreeCache::ComputeKey(kTransferLayoutComparison, *behaviour);
    DestroySingleObject(behaviour);

    TypeTreeData* plain = GenerateSharedTree(0);
    TypeTreeData* comparison = GenerateSharedTree(kTransferLayoutComparison);
    TypeTreeCache::Insert(plainKey, 0, plain);
    TypeTreeCache::Insert(comparisonKey, kTransferLayoutComparison, comparison);

    // Both trees describe the same class, so the pointers are compared to tell which of them the
    // key led to.
    const TypeTreeCache::CachedTypeTreeData found = TypeTreeCache::Find(comparisonKey);
    EXPECT_EQ(found.missing, 0);
    EXPECT_EQ(found.flags, kTransferLayoutComparison);
    EXPECT_EQ(found.data, comparison);
    EXPECT_EQ(TypeTreeCache::Find(plainKey).data, plain);
}

TEST_F(TypeTreeCacheLocalTest, KeepsTheFirstTreeWhenTwoAreInsertedUnderOneKey)
{
    const uint64_t key = TypeTreeCache::ComputeKey(0, 424242);
    TypeTreeData* first = GenerateSharedTree(0);
    TypeTreeData* second = GenerateSharedTree(0);
    EXPECT_EQ(TypeTreeCache::Insert(key, 0, first).data, first);
    // Insert returns the entry that is stored, not the one offered, so a caller that lost the race
    // goes on with first.
    const TypeTreeCache::CachedTypeTreeData stored = TypeTreeCache::Insert(key, 0, second);
    EXPECT_EQ(stored.data, first);
    second->Release(); // the loser's reference goes back with the caller
    EXPECT_EQ(TypeTreeCache::Find(key).data, first);
}

TEST_F(TypeTreeCacheLocalTest, ReleasesEveryTreeAndFindsNothingAfterClear)
{
    const uint64_t key = TypeTreeCache::ComputeKey(0, 515151);
    TypeTreeData* data = GenerateSharedTree(0);
    TypeTree holder(data); // someone else still uses the tree
    TypeTreeCache::Insert(key, 0, data);
    // Read after Insert, so the number includes the reference that the cache took over as well as
    // the holder's.
    const int32_t before = data->m_RefCount.load();

    // Goes through the global callback and not through Clear directly, so this also fails if the
    // cache is not registered there.
    GetGlobalCallbacks().clearSerializationCaches.Invoke();
    EXPECT_EQ(TypeTreeCache::Find(key).missing, 1);
    // The data can still be read here because holder keeps it alive; the cache's entry no longer
    // does.
    EXPECT_EQ(data->m_RefCount.load(), before - 1) << "the cache's reference is released";
    EXPECT_GT(holder.GetNodeCount(), 1u) << "the tree lives on for its other holder";
}

TEST_F(TypeTreeCacheLocalTest, AddsAScriptTreeOnceAndCopiesTreesThatHoldTheirOwnData)
{
    // This tree is a local that holds its own data, so the cache needs a copy: its entry stays
    // until TearDown, after embedded is gone.
    TypeTree embedded;
    TypeTree_AddChildNode(embedded.GetData(), 0);
    const uint64_t scriptHash = 0xABCDEF;
    EXPECT_TRUE(TypeTreeCache::AddScriptTypeTree(scriptHash, 0, embedded));
    EXPECT_FALSE(TypeTreeCache::AddScriptTypeTree(scriptHash, 0, embedded)) << "present already";
    // Other flags make another key, so the same script hash is accepted once more.
    EXPECT_TRUE(TypeTreeCache::AddScriptTypeTree(scriptHash, kTransferLayoutComparison, embedded));
}

TEST_F(TypeTreeCacheLocalTest, FindsScriptClassHashesUntilCleared)
{
    TypeTreeCache::InsertScriptClassHash(0x1000, 77);
    EXPECT_EQ(TypeTreeCache::FindScriptClassHash(0x1000), 77u);
    // An unknown key gives 0, so a stored hash of 0 could not be told from an absent one.
    EXPECT_EQ(TypeTreeCache::FindScriptClassHash(0x2000), 0u);
    TypeTreeCache::Clear();
    EXPECT_EQ(TypeTreeCache::FindScriptClassHash(0x1000), 0u);
}
