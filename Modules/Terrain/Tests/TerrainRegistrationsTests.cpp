// The terrain module's shared state: made at its start in the entries' order, every block back at its end,
// the splat names on their property and tag ids, and the wind step in the player loop only while it runs.
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include "Modules/Terrain/Public/TerrainRegistrations.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <gtest/gtest.h>

namespace
{
int32_t Id(const char* name)
{
    return FastPropertyName(name).index;
}

TEST(TerrainRegistrations, AStartAndStopGiveBackEveryBlock)
{
    // A first cycle registers the names and tags, which stay for the process.
    TerrainRegistrations::Start();
    TerrainRegistrations::Stop();
    const uint64_t before = GetMemoryManager().GetTotalAllocatedMemory();
    TerrainRegistrations::Start();
    EXPECT_TRUE(TerrainRegistrations::IsStarted());
    // This Start has to do nothing. Running the entries again would overwrite the pool pointers,
    // and the first pools would show up as missing blocks in the total below.
    TerrainRegistrations::Start();
    ASSERT_NE(TerrainRegistrations::GetNodeRendererPool(), nullptr);
    void* node = TerrainRegistrations::GetNodeRendererPool()->Allocate();
    EXPECT_NE(node, nullptr);
    TerrainRegistrations::GetNodeRendererPool()->Deallocate(node);
    ASSERT_NE(GetSpeedTreeWindManager(), nullptr);
    // The test never destroys this local wind, so the manager's destructor has to hand it back
    // before its pool is deleted.
    GetSpeedTreeWindManager()->CreateLocalWind(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    TerrainRegistrations::Stop();
    // The second Stop must return at the started check, since the index cache pointer is already
    // null by now.
    TerrainRegistrations::Stop();
    EXPECT_FALSE(TerrainRegistrations::IsStarted());
    EXPECT_EQ(GetMemoryManager().GetTotalAllocatedMemory(), before);
    EXPECT_EQ(TerrainRegistrations::GetNodeRendererPool(), nullptr);
    EXPECT_EQ(TerrainRegistrations::GetSplatMaterialNames(), nullptr);
    EXPECT_EQ(TerrainRegistrations::GetIndexCache(), nullptr);
    EXPECT_EQ(GetSpeedTreeWindManager(), nullptr);
}

TEST(TerrainRegistrations, ThePoolsCacheAndNamesHoldWhatTheTerrainDrawsWith)
{
    TerrainRegistrations::Start();
    const MemoryPool& nodes = *TerrainRegistrations::GetNodeRendererPool();
    const MemoryPool& batched = *TerrainRegistrations::GetBatchedNodeRendererPool();
    // The sizes asked for are rounded up to a multiple of 4096: 3600 becomes 4096, and 17600
    // becomes 5 x 4096 = 20480, as 4 x 4096 = 16384 is too small.
    EXPECT_EQ(nodes.GetBubbleSize(), 4096u) << "3600 bytes rounded up";
    EXPECT_EQ(batched.GetBubbleSize(), 20480u) << "17600 bytes rounded up";
    EXPECT_EQ(nodes.GetMemoryLabel().identifier, kMemTerrain.identifier);
    // The bubble size passed for this pool is twenty times the size of a local wind, and the
    // rounding must not change the count.
    EXPECT_EQ(TerrainRegistrations::GetLocalWindPool()->GetBlocksPerBubble(), 20u);

    const TerrainIndexCache& cache = *TerrainRegistrations::GetIndexCache();
    // The slots hold real but empty lists, so a reader can look at count without testing the slot
    // for null.
    for (const TerrainIndexList* slot : cache.slots)
    {
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->count, 0);
        EXPECT_EQ(slot->buffer, nullptr);
    }

    const SplatMaterialNames& splat = *TerrainRegistrations::GetSplatMaterialNames();
    EXPECT_EQ(splat.control, Id("_Control"));
    EXPECT_EQ(splat.dstBlend, Id("_DstBlend"));
    EXPECT_EQ(splat.splatCountTag, ShaderTag("SplatCount").id);
    EXPECT_EQ(splat.nameTag, ShaderTag("Name").id);
    EXPECT_EQ(splat.formatTag, ShaderTag("Format").id);
    EXPECT_EQ(splat.sizeTag, ShaderTag("Size").id);
    for (const dynamic_array<int32_t>& list : splat.lists)
        EXPECT_TRUE(list.empty());

    const TerrainPropertyIDs& ids = GetTerrainPropertyIDs();
    // Checking the first and last entries catches a name table that is shifted against the id
    // array.
    EXPECT_EQ(ids.windVectors[0], Id("_ST_WindVector"));
    EXPECT_EQ(ids.windVectors[14], Id("_ST_WindFrondRipple"));
    EXPECT_EQ(ids.heightmapScale, Id("_TerrainHeightmapScale"));
    EXPECT_EQ(ids.billboardDistances, Id("_TreeBillboardDistances"));
    // The two forms differ in their number of vectors, sixteen properties against four, so their
    // layouts must not hash alike.
    EXPECT_NE(TerrainRegistrations::GetFullWindLayoutHash(), TerrainRegistrations::GetLimitedWindLayoutHash());
    TerrainRegistrations::Stop();
}

TEST(TerrainRegistrations, TheWindStepRunsOnlyWhileTheModuleRuns)
{
    // A reference into the step table, so each check below reads the slot as it is at that moment.
    PlayerLoopCallback& slot = GetPlayerLoopStepTable().callbacks[kPreUpdateWindUpdate];
    // Holds only if the tests that ran earlier stopped the module again, which is why each of them
    // ends with Stop.
    EXPECT_EQ(slot, nullptr);
    TerrainRegistrations::Start();
    EXPECT_NE(slot, nullptr);
    TerrainRegistrations::Stop();
    EXPECT_EQ(slot, nullptr);
}
} // namespace
