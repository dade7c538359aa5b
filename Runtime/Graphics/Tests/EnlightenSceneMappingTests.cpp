// The realtime-GI scene mapping as data: its lookups, the merge of an additively loaded scene's
// mapping and the removal of an unloaded scene's share with the index shifts it returns.
#include "Runtime/Graphics/EnlightenSceneMapping.h"

#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace EnlightenSceneMappingTestsCpp
{
// Only bytes 0 and 8 are set. HashOf(12) and HashOf(12, 1) therefore differ in byte 8 alone, which
// tells a system's input hash from its radiosity hash.
Hash128 HashOf(uint8_t tag, uint8_t second = 0)
{
    Hash128 hash;
    hash.bytes[0] = tag;
    hash.bytes[8] = second;
    return hash;
}

// The pointer carries just an ID; the lookups tested here work on IDs, so no renderer object is
// created.
PPtr<Object> RendererID(int32_t id)
{
    PPtr<Object> pointer;
    pointer.SetInstanceID(id);
    return pointer;
}

// systems systems of `renderersPerSystem` renderers each, system k on atlas atlasOf[k]; renderer IDs
// from firstRendererID on, input hashes from firstHash on.
EnlightenSceneMapping MakeMapping(int32_t systems, int32_t renderersPerSystem, std::vector<int32_t> atlasOf,
                                  int32_t atlasCount, int32_t firstRendererID, uint8_t firstHash)
{
    EnlightenSceneMapping mapping;
    for (int32_t s = 0; s < systems; ++s)
    {
        EnlightenSystemInformation system;
        // Taken before this system's renderers are appended, so it is the slot of its first one:
        // with two renderers each, systems start at 0, 2 and 4.
        system.rendererIndex = static_cast<uint32_t>(mapping.m_Renderers.size());
        system.rendererSize = static_cast<uint32_t>(renderersPerSystem);
        // atlasOf needs an entry for each system, as the index is not checked.
        system.atlasIndex = atlasOf[s];
        system.inputSystemHash = HashOf(static_cast<uint8_t>(firstHash + s));
        system.radiositySystemHash = HashOf(static_cast<uint8_t>(firstHash + s), 1);
        mapping.m_Systems.push_back(system);
        for (int32_t r = 0; r < renderersPerSystem; ++r)
        {
            EnlightenRendererInformation renderer;
            // The list's current size is the slot about to be filled, so IDs run on across
            // systems: from 100, slot 5 becomes renderer 105.
            renderer.renderer = RendererID(firstRendererID + static_cast<int32_t>(mapping.m_Renderers.size()));
            renderer.systemId = s;
            mapping.m_Renderers.push_back(renderer);
        }
    }
    for (int32_t a = 0; a < atlasCount; ++a)
    {
        EnlightenSystemAtlasInformation atlas;
        // Sizes 64, 65, 66 and so on mark the atlases, so a test can tell which one sits at an
        // index after others were removed.
        atlas.atlasSize = 64 + a;
        // The lowest system on the atlas wins: for {0, 1, 1} atlas 1 gets system 1. An atlas that
        // no system uses keeps the default value.
        for (int32_t s = 0; s < systems; ++s)
            if (atlasOf[s] == a)
            {
                atlas.firstSystemId = s;
                break;
            }
        mapping.m_SystemAtlases.push_back(atlas);
    }
    // The renderer list was filled directly, so the lookup by ID has to be rebuilt before the
    // mapping is handed out.
    mapping.RebuildRendererLookup();
    return mapping;
}
} // namespace EnlightenSceneMappingTestsCpp

using namespace EnlightenSceneMappingTestsCpp;

TEST(EnlightenSceneMapping, LookupsFindEntriesAndAnswerNeutrallyForAbsentOnes)
{
    // Gives renderers 100 to 105 in systems 0 to 2, two each, with input hashes 10 to 12; systems
    // 1 and 2 share atlas 1.
    EnlightenSceneMapping mapping = MakeMapping(3, 2, {0, 1, 1}, 2, 100, 10);
    // Renderer 102 listed a second time, later: the first entry wins.
    EnlightenRendererInformation again = mapping.m_Renderers[2];
    // Entry 2 belongs to system 1, so the changed system makes the duplicate differ from it in
    // content as well as in address.
    again.systemId = 0;
    mapping.m_Renderers.push_back(again);
    mapping.RebuildRendererLookup();
    ASSERT_NE(mapping.FindRendererInformation(102), nullptr);
    EXPECT_EQ(mapping.FindRendererInformation(102), &mapping.m_Renderers[2]);
    EXPECT_EQ(mapping.FindRendererInformation(99), nullptr);
    // Renderer 105 is in slot 5, which belongs to system 2, so its hash tag is 10 + 2 = 12. An
    // unknown renderer gives a default hash instead.
    EXPECT_EQ(mapping.GetRendererInputSystemHash(105), HashOf(12));
    EXPECT_EQ(mapping.GetRendererInputSystemHash(7), Hash128());
    EXPECT_EQ(mapping.GetSystemFirstRenderer(1), &mapping.m_Renderers[2]);
    EXPECT_EQ(mapping.GetSystemFirstRenderer(3), nullptr);
    EXPECT_EQ(mapping.GetSystemFirstRenderer(-1), nullptr);
    EXPECT_EQ(mapping.GetSystemRendererCount(2), 2u);
    EXPECT_EQ(mapping.GetSystemRendererCount(9), 0u);
    EXPECT_EQ(mapping.FindSystemIndexByInputHash(HashOf(11)), 1);
    EXPECT_EQ(mapping.FindSystemIndexByInputHash(HashOf(99)), -1);
    EXPECT_EQ(mapping.FindSystemByInputHash(HashOf(99)), nullptr);
    EXPECT_EQ(mapping.FindSystemAtlasByInputHash(HashOf(12)), &mapping.m_SystemAtlases[1]);
    EXPECT_EQ(mapping.GetSystemAtlas(nullptr), nullptr);
    dynamic_array<Hash128> hashes(kMemTempAlloc);
    mapping.CollectRadiositySystemHashes(hashes);
    ASSERT_EQ(hashes.size(), 3u);
    EXPECT_EQ(hashes[2], HashOf(12, 1));
    mapping.m_Probesets.push_back(HashOf(50));
    // The same array still holds three radiosity hashes here. One entry afterwards shows that
    // collecting replaces the contents rather than appending.
    mapping.CollectProbesetHashes(hashes);
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0], HashOf(50));
}

TEST(EnlightenSceneMapping, TerrainChunksGiveTheirCellOfTheAtlas)
{
    // A 4 x 2 terrain: eight chunk systems of one renderer each, all of renderer 300's terrain.
    EnlightenSceneMapping mapping = MakeMapping(8, 1, std::vector<int32_t>(8, 0), 1, 300, 20);
    for (EnlightenRendererInformation& renderer : mapping.m_Renderers)
        renderer.renderer = RendererID(300);
    mapping.RebuildRendererLookup();
    // The values are the first system, the columns and the rows: chunk systems 0 to 7 lie in four
    // columns and two rows.
    mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 4, 2});
    Vector4f st;
    // Hash 25 is system 5, hence column 5 % 4 = 1 and row 5 / 4 = 1. The scale is (1/4, 1/2) and
    // the offset (1 * 0.25, 1 * 0.5).
    ASSERT_TRUE(mapping.GetTerrainChunkLightmapST(300, HashOf(25), st));
    EXPECT_EQ(st, Vector4f(0.25f, 0.5f, 0.25f, 0.5f));
    ASSERT_TRUE(mapping.GetTerrainChunkLightmapST(300, HashOf(20), st));
    EXPECT_EQ(st, Vector4f(0.25f, 0.5f, 0.0f, 0.0f));
    // Hash and renderer must both match: first the hash is unknown, then the renderer is.
    EXPECT_FALSE(mapping.GetTerrainChunkLightmapST(300, HashOf(99), st));
    EXPECT_FALSE(mapping.GetTerrainChunkLightmapST(301, HashOf(25), st));
    int32_t columns = 0, rows = 0, first = -1;
    EXPECT_TRUE(mapping.FindTerrainChunksByInputHash(HashOf(20), columns, rows));
    // Checks both numbers at once: 4 columns and 2 rows give 42.
    EXPECT_EQ(columns * 10 + rows, 42);
    EXPECT_FALSE(mapping.FindTerrainChunksByInputHash(HashOf(21), columns, rows)) << "only a terrain's first system";
    // The column and row outputs are optional and may be null.
    EXPECT_TRUE(mapping.FindTerrainChunksByRenderer(300, first, nullptr, nullptr));
    EXPECT_EQ(first, 0);
}

TEST(EnlightenSceneMapping, LightmapSTInSystemIsReExpressedForPreTransformedUVs)
{
    EnlightenRendererInformation entry;
    entry.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 0.5f);
    const Vector4f realtime(0.5f, 0.5f, 0.25f, 0.5f);
    EXPECT_EQ(EnlightenSceneMapping::GetRendererLightmapSTInSystem(false, realtime, entry),
              entry.dynamicLightmapSTInSystem);
    // When the UVs already carry the realtime transform, the result has to undo it. The scale is
    // (0.5 / 0.5, 0.25 / 0.5) = (1, 0.5) and the offset (-0.125, 0.25). Applied after the realtime
    // transform, u gives 0.5u + 0.25 - 0.125 = 0.5u + 0.125, which is the entry's own x transform.
    EXPECT_EQ(EnlightenSceneMapping::GetRendererLightmapSTInSystem(true, realtime, entry),
              Vector4f(1.0f, 0.5f, 0.125f - 0.5f * 0.25f / 0.5f, 0.5f - 0.25f * 0.5f / 0.5f));
}

TEST(EnlightenSceneMapping, MergingMovesTheLoadedIndicesPastTheExistingEntries)
{
    // Atlas 2 has no system, so the four atlases outnumber the three systems and a mix-up of the
    // two counts would show in the merged indices.
    EnlightenSceneMapping mapping = MakeMapping(3, 2, {0, 1, 3}, 4, 100, 10);
    mapping.m_Renderers.resize(10); // 10 renderers in all
    // System 2 starts at slot 4, so six renderers take it to the end of the enlarged list of ten.
    mapping.m_Systems[2].rendererSize = 6;
    mapping.m_Probesets.push_back(HashOf(60));
    // Turns everything present into scene 1's range; without it the merge would have no earlier
    // range to stand beside.
    mapping.ResetSceneRangesToScene(1);
    EnlightenSceneMapping loaded = MakeMapping(2, 1, {0, 0}, 1, 500, 40);
    loaded.m_Probesets.push_back(HashOf(61));
    loaded.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{1, 1, 1});
    // Loaded indices move by what was there before: systems by 3, renderers by 10 and atlases by
    // 4.
    mapping.MergeSceneMapping(2, loaded);

    ASSERT_EQ(mapping.m_Systems.size(), 5u);
    EXPECT_EQ(mapping.m_Systems[3].rendererIndex, 10u);
    EXPECT_EQ(mapping.m_Systems[4].rendererIndex, 11u);
    EXPECT_EQ(mapping.m_Systems[3].atlasIndex, 4);
    EXPECT_EQ(mapping.m_Renderers[10].systemId, 3);
    EXPECT_EQ(mapping.m_Renderers[11].systemId, 4);
    EXPECT_EQ(mapping.m_SystemAtlases[4].firstSystemId, 3);
    EXPECT_EQ(mapping.m_TerrainChunks[0].firstSystemId, 4);
    EXPECT_EQ(mapping.m_Probesets.size(), 2u);
    // Renderer 501 is found without a rebuild by the test, so merging must bring the lookup up to
    // date itself.
    EXPECT_EQ(mapping.FindRendererInformation(501), &mapping.m_Renderers[11]);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    EXPECT_EQ(mapping.GetSceneRanges()[0], (SceneDataRange{1, 0, 3, 0, 1}));
    // The fields read as scene, first system, system count, first probe set and probe set count:
    // scene 2 has systems 3 and 4 and probe set 1.
    EXPECT_EQ(mapping.GetSceneRanges()[1], (SceneDataRange{2, 3, 2, 1, 1}));
    EXPECT_EQ(FindSceneRangeIndex(mapping.GetSceneRanges(), 2), 1);
    EXPECT_EQ(FindSceneRangeIndex(mapping.GetSceneRanges(), 7), -1);
}

TEST(EnlightenSceneMapping, RemovingAScenesShareShiftsWhatFollowedIt)
{
    // Scene 1: one system on atlas 0; scene 2: two systems on atlases 1 and 2 (after the merge);
    // scene 3: three systems on atlases 3..5.
    EnlightenSceneMapping mapping = MakeMapping(1, 1, {0}, 1, 100, 10);
    mapping.ResetSceneRangesToScene(1);
    EnlightenSceneMapping second = MakeMapping(2, 2, {0, 1}, 2, 200, 20);
    second.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 2, 1});
    mapping.MergeSceneMapping(2, second);
    EnlightenSceneMapping third = MakeMapping(3, 1, {0, 1, 2}, 3, 300, 30);
    third.m_Probesets.push_back(HashOf(70));
    third.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{1, 1, 1});
    mapping.MergeSceneMapping(3, third);
    ASSERT_EQ(mapping.m_SystemAtlases.size(), 6u);

    // The argument is the position in the range list, not the scene's number: position 1 is scene
    // 2. Its systems 1 and 2, renderers 1 to 4 and atlases 1 and 2 go.
    const uint64_t shift = mapping.RemoveSceneMapping(1);
    // Atlas indices from 3 on drop by two, so scene 3's atlases 3 to 5 become 1 to 3. Whoever
    // keeps such indices outside the mapping needs this pair to correct them.
    EXPECT_EQ(GetIndexShiftStart(shift), 3u);
    EXPECT_EQ(GetIndexShiftDelta(shift), -2);
    ASSERT_EQ(mapping.m_Systems.size(), 4u);
    ASSERT_EQ(mapping.m_Renderers.size(), 4u);
    EXPECT_EQ(mapping.m_Systems[1].rendererIndex, 1u);
    EXPECT_EQ(mapping.m_Systems[1].atlasIndex, 1);
    EXPECT_EQ(mapping.m_Systems[3].atlasIndex, 3);
    EXPECT_EQ(mapping.m_Renderers[1].systemId, 1);
    ASSERT_EQ(mapping.m_SystemAtlases.size(), 4u);
    EXPECT_EQ(mapping.m_SystemAtlases[1].atlasSize, 64) << "the atlases that followed keep their order";
    EXPECT_EQ(mapping.m_SystemAtlases[3].atlasSize, 66);
    EXPECT_EQ(mapping.m_SystemAtlases[1].firstSystemId, 1);
    ASSERT_EQ(mapping.m_TerrainChunks.size(), 1u) << "the removed scene's terrain goes with it";
    // Scene 3's terrain began at its own system 1, which the merge made 4 and the removal of two
    // systems makes 2.
    EXPECT_EQ(mapping.m_TerrainChunks[0].firstSystemId, 2);
    EXPECT_EQ(mapping.FindRendererInformation(200), nullptr);
    EXPECT_EQ(mapping.FindRendererInformation(300), &mapping.m_Renderers[1]);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    EXPECT_EQ(mapping.GetSceneRanges()[1], (SceneDataRange{3, 1, 3, 0, 1}));

    // The last scene: no shift.
    EXPECT_EQ(mapping.RemoveSceneMapping(1), kNoIndexShift);
    EXPECT_EQ(mapping.m_Systems.size(), 1u);
    EXPECT_TRUE(mapping.m_Probesets.empty());
}

TEST(EnlightenSceneMapping, RemovingAScenesAtlasesTwoAndThreeOfSixShiftsFromFourByMinusTwo)
{
    EnlightenSceneMapping mapping = MakeMapping(2, 1, {0, 1}, 2, 100, 10);
    mapping.ResetSceneRangesToScene(1);
    mapping.MergeSceneMapping(2, MakeMapping(2, 1, {0, 1}, 2, 200, 20));
    mapping.MergeSceneMapping(3, MakeMapping(2, 1, {0, 1}, 2, 300, 30));
    // Three scenes with two atlases each: taking out atlases 2 and 3 moves the old 4 and 5 to 2
    // and 3.
    const uint64_t shift = mapping.RemoveSceneMapping(1);
    EXPECT_EQ(GetIndexShiftStart(shift), 4u);
    EXPECT_EQ(GetIndexShiftDelta(shift), -2);
    EXPECT_EQ(mapping.m_SystemAtlases.size(), 4u);
}

TEST(EnlightenSceneMapping, ARangeOfProbeSetsAloneRemovesThemWithoutShift)
{
    EnlightenSceneMapping mapping = MakeMapping(1, 1, {0}, 1, 100, 10);
    mapping.ResetSceneRangesToScene(1);
    // Has no systems, renderers or atlases, so its range has a system count of zero and two probe
    // sets.
    EnlightenSceneMapping probesOnly;
    probesOnly.m_Probesets.push_back(HashOf(80));
    probesOnly.m_Probesets.push_back(HashOf(81));
    mapping.MergeSceneMapping(2, probesOnly);
    EnlightenSceneMapping after = MakeMapping(1, 1, {0}, 1, 300, 30);
    after.m_Probesets.push_back(HashOf(90));
    mapping.MergeSceneMapping(3, after);
    // The shift speaks of atlas indices only. Probe set 90 does move from index 2 to 0, but that
    // shows in scene 3's range, not in the returned value.
    EXPECT_EQ(mapping.RemoveSceneMapping(1), kNoIndexShift);
    EXPECT_EQ(mapping.m_Systems.size(), 2u);
    ASSERT_EQ(mapping.m_Probesets.size(), 1u);
    EXPECT_EQ(mapping.m_Probesets[0], HashOf(90));
    EXPECT_EQ(mapping.GetSceneRanges()[1], (SceneDataRange{3, 1, 1, 0, 1}));
    EXPECT_EQ(mapping.RemoveSceneMapping(9), kNoIndexShift) << "no such range";
}

using EnlightenSceneMappingReadTest = GraphicsObjectTest;

TEST_F(EnlightenSceneMappingReadTest, AReadMappingHasItsRendererLookupRebuiltAndNoSceneRanges)
{
    LightmapSettings& source = MakeLoose<LightmapSettings>();
    source.GetEnlightenSceneMapping() = MakeMapping(2, 2, {0, 0}, 1, 100, 10);
    // Ranges are set on the source on purpose: the empty list after the read then shows they are
    // not carried over.
    source.GetEnlightenSceneMapping().ResetSceneRangesToScene(4);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    LightmapSettings& read = MakeLoose<LightmapSettings>();
    EXPECT_EQ(ReadObject(read, bytes), bytes.size());
    const EnlightenSceneMapping& mapping = read.GetEnlightenSceneMapping();
    ASSERT_EQ(mapping.m_Renderers.size(), 4u);
    // Found with no rebuild by the test, so the read has to do it; renderer 103 is in the last of
    // the four slots.
    EXPECT_EQ(mapping.FindRendererInformation(103), &mapping.m_Renderers[3]);
    EXPECT_TRUE(mapping.GetSceneRanges().empty());
}
