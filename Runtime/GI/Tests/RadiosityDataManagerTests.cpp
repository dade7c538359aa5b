// The GI data store: scenes committed into one record per hash, the wanted-set pruning and the
// in-use pruning. Records hold real kit allocations so that a record released twice or never shows.
#include "Runtime/GI/RadiosityDataManager.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Test hashes differ in the low half alone; UseQuery relies on this when it compares just that
// half.
Hash128 StoreKey(uint64_t low)
{
    Hash128 hash;
    hash.halves[0] = low;
    hash.halves[1] = 0;
    return hash;
}

// A record owning one allocation (its visibility block), tagged by its first byte.
RadiosityData System(uint64_t hash, uint8_t tag)
{
    RadiosityData data;
    data.hash = StoreKey(hash);
    // The record holds a raw pointer into the kit allocator. Once it is handed to the store, the
    // store must release it, including when the record is dropped as a duplicate.
    data.visibilityData = Geo::GeoAlloc(16, 16);
    *static_cast<uint8_t*>(data.visibilityData) = tag;
    return data;
}

ProbeSetData ProbeSet(uint64_t hash)
{
    ProbeSetData data;
    data.hash = StoreKey(hash);
    data.positions = CreateProbeSetPositions();
    return data;
}

// Returns the tag of the stored record, or 0 when there is none, so tags under test must not be 0.
// It reads the visibility block without a null check and therefore suits only records made by
// System.
uint8_t TagOf(RadiosityDataManager& store, uint64_t hash)
{
    const RadiosityData* data = store.FindSystemData(StoreKey(hash));
    return data == nullptr ? 0 : *static_cast<const uint8_t*>(data->visibilityData);
}

class UseQuery : public IGIDataUseQuery
{
public:
    std::set<uint64_t> systems;
    std::set<uint64_t> probeSets;
    bool IsSystemInUse(const Hash128& hash) const override { return systems.count(hash.halves[0]) != 0; }
    bool IsProbeSetInUse(const Hash128& hash) const override { return probeSets.count(hash.halves[0]) != 0; }
};

class GIDataStoreTest : public ::testing::Test
{
protected:
    // The store is destroyed first so that what it still holds, pending records included, is
    // released before the blocks are counted.
    ~GIDataStoreTest() override
    {
        m_Store.reset();
        EXPECT_EQ(Geo::MemGIAllocator::GetLiveBlockCount(), m_LiveBlocksAtStart);
    }
    // Declared before m_Store, so it is initialised first and allocations made by the store's
    // constructor don't slip into the starting count.
    int64_t m_LiveBlocksAtStart = Geo::MemGIAllocator::GetLiveBlockCount();
    std::unique_ptr<RadiosityDataManager> m_Store = std::make_unique<RadiosityDataManager>();
};

TEST_F(GIDataStoreTest, TwoScenesSharingAHashKeepTheFirstCommittedRecord)
{
    RadiosityDataManager& store = *m_Store;
    store.AddPendingSystemData(1, System(10, 1));
    store.AddPendingSystemData(1, System(11, 2));
    store.AddPendingSystemData(2, System(10, 3));
    store.AddPendingSystemData(2, System(10, 4)); // twice within one scene too
    store.AddPendingProbeSetData(2, ProbeSet(20));
    store.AddPendingProbeSetData(1, ProbeSet(20));
    EXPECT_EQ(store.FindSystemData(StoreKey(10)), nullptr); // pending is not stored

    // The order of commits decides, not the order of adding. Scene 2 goes first and its tag 3
    // takes hash 10; tag 4 in the same scene and tag 1 from scene 1 come too late. Hash 11 is new
    // when scene 1 is committed, so tag 2 gets in.
    store.CommitSceneData(2);
    store.CommitSceneData(1);
    EXPECT_EQ(store.GetSystemCount(), 2u);
    EXPECT_EQ(TagOf(store, 10), 3);
    EXPECT_EQ(TagOf(store, 11), 2);
    EXPECT_EQ(store.GetProbeSetCount(), 1u);
    EXPECT_EQ(store.GetSystemHashes().size(), 2u);

    // Committed scenes leave nothing pending: committing again changes nothing.
    store.CommitSceneData(1);
    // Scene 7 had nothing added, so committing it must be harmless.
    store.CommitSceneData(7);
    EXPECT_EQ(store.GetSystemCount(), 2u);
    EXPECT_EQ(TagOf(store, 10), 3);
}

TEST_F(GIDataStoreTest, KeepOnlyAndRemoval)
{
    RadiosityDataManager& store = *m_Store;
    for (uint64_t hash : {1, 2, 3, 4})
        store.AddPendingSystemData(9, System(hash, static_cast<uint8_t>(hash)));
    store.CommitSceneData(9);

    struct Case
    {
        const char* name;
        std::vector<uint64_t> wanted;
        // Counts stored records that were dropped plus wanted hashes that aren't stored; a hash
        // wanted twice counts once.
        size_t differences;
        std::vector<uint64_t> kept;
    };
    // The rows share one store and must run in this order. The second starts with 1 to 4 stored: 1
    // is dropped and 99 is unknown, which makes 2 differences, and 99 gets no record. The third
    // starts with the remaining three and drops them.
    const Case cases[] = {
        {"equal, duplicated and out of order", {4, 2, 3, 1, 2, 4}, 0, {1, 2, 3, 4}},
        {"one dropped, one unknown added", {4, 2, 3, 99}, 2, {2, 3, 4}},
        {"empty wanted drops all", {}, 3, {}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        RadiosityDataManager::HashArray wanted;
        for (uint64_t hash : row.wanted)
            wanted.Add(StoreKey(hash));
        EXPECT_EQ(store.KeepOnlySystemData(wanted), row.differences);
        EXPECT_EQ(store.GetSystemCount(), row.kept.size());
        // Each record was tagged with its own hash, so this also catches records that got mixed up
        // while the array was compacted.
        for (uint64_t hash : row.kept)
            EXPECT_EQ(TagOf(store, hash), hash);
    }

    store.AddPendingSystemData(3, System(5, 5));
    store.CommitSceneData(3);
    // Removing a hash that isn't stored must leave the one record in place.
    store.RemoveSystemData(StoreKey(77)); // not stored
    EXPECT_EQ(store.GetSystemCount(), 1u);
    EXPECT_EQ(store.GetSystemHashes().size(), 1u);
    store.RemoveSystemData(StoreKey(5));
    EXPECT_EQ(store.GetSystemCount(), 0u);
    EXPECT_TRUE(store.GetSystemHashes().empty());
}

TEST_F(GIDataStoreTest, RemoveUnusedAsksTheRuntime)
{
    RadiosityDataManager& store = *m_Store;
    for (uint64_t hash : {1, 2, 3})
    {
        store.AddPendingSystemData(1, System(hash, 1));
        store.AddPendingProbeSetData(1, ProbeSet(hash));
    }
    store.AddPendingSystemData(5, System(8, 1)); // left pending: the destructor releases it
    store.CommitSceneData(1);
    UseQuery query;
    // The two kinds get opposite answers for the same hashes, so asking the wrong question of the
    // query would show: system 2 stays, while probe sets 1 and 3 stay.
    query.systems = {2};
    query.probeSets = {1, 3};
    store.RemoveUnusedSystemData(query);
    store.RemoveUnusedProbeSetData(query);
    EXPECT_EQ(store.GetSystemCount(), 1u);
    EXPECT_NE(store.FindSystemData(StoreKey(2)), nullptr);
    EXPECT_EQ(store.GetProbeSetCount(), 2u);
    EXPECT_EQ(store.FindProbeSetData(StoreKey(2)), nullptr);
    store.WaitForPendingData();
}
} // namespace
