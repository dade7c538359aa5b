// A scene's lightmap settings: the stored form through the transfer back ends, older versions
// through the converting reader, and the shared record render passes hold while the main thread
// changes the settings.
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
using LightmapSettingsTest = GraphicsObjectTest;

// Lists the direct children of the root as name:type in stored order, so one comparison covers
// names, types and order.
std::vector<std::string> TopFields(const TypeTree& tree)
{
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    return fields;
}

// Node 0 is the root. Changing its version makes a reader treat the data as written by that
// version, while the bytes stay as they are.
void SetStoredVersion(TypeTree& tree, int16_t version)
{
    tree.GetData().m_Nodes[0].m_Version = version;
}

// The mode, the shadowmask flag and the bounce scale differ here from the defaults that other
// tests rely on (1, true and 1.0), so a field skipped by a reader is noticed. Returns its argument
// so that it can wrap MakeLoose.
LightmapSettings& Filled(LightmapSettings& settings)
{
    settings.SetLightmapsMode(0);
    settings.SetUseShadowmask(false);
    GISettings& gi = settings.GetGISettings();
    gi.m_BounceScale = 2.0f;
    gi.m_IndirectOutputScale = 3.0f;
    gi.m_AlbedoBoost = 4.0f;
    gi.m_EnvironmentLightingMode = 1;
    gi.m_EnableRealtimeLightmaps = false;
    const LightmapData lightmaps[2] = {};
    settings.SetLightmaps(lightmaps, 2);
    return settings;
}
} // namespace

TEST_F(LightmapSettingsTest, StoredFormRoundTripsThroughStreamedAndSafeReaders)
{
    LightmapSettings& source = Filled(MakeLoose<LightmapSettings>());
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    // Names, types and order are the stored format. A change here affects data already written and
    // belongs with a new version number.
    EXPECT_EQ(TopFields(tree), (std::vector<std::string>{"m_EnlightenSceneMapping:EnlightenSceneMapping",
                                                        "m_LightProbes:PPtr<LightProbes>", "m_Lightmaps:vector",
                                                        "m_LightmapsMode:int", "m_GISettings:GISettings",
                                                        "m_UseShadowmask:bool"}));
    EXPECT_EQ(tree.GetData().m_Nodes[0].m_Version, 11);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);

    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "safe read" : "streamed read");
        LightmapSettings& read = MakeLoose<LightmapSettings>();
        // Both readers must consume the whole buffer. The streamed read relies on the current
        // layout, while the safe read matches fields through the type tree.
        EXPECT_EQ(safe ? SafeReadObject(read, tree, bytes) : ReadObject(read, bytes), bytes.size());
        EXPECT_EQ(read.GetLightmapsMode(), 0);
        EXPECT_FALSE(read.GetUseShadowmask());
        EXPECT_EQ(read.GetLightmaps().size(), 2u);
        const GISettings& gi = read.GetSharedData().m_GISettings;
        EXPECT_FLOAT_EQ(gi.m_BounceScale, 2.0f);
        EXPECT_FLOAT_EQ(gi.m_IndirectOutputScale, 3.0f);
        EXPECT_FLOAT_EQ(gi.m_AlbedoBoost, 4.0f);
        EXPECT_EQ(gi.m_EnvironmentLightingMode, 1u);
        EXPECT_FALSE(gi.m_EnableRealtimeLightmaps);
        // Reset restores the GI defaults but leaves the lightmap list alone.
        read.Reset();
        EXPECT_FLOAT_EQ(read.GetSharedData().m_GISettings.m_BounceScale, 1.0f);
        EXPECT_EQ(read.GetLightmaps().size(), 2u) << "Reset keeps the lightmaps";
    }
}

TEST_F(LightmapSettingsTest, RemappingVisitsTheLightmapReferences)
{
    LightmapSettings& source = MakeLoose<LightmapSettings>();
    LightmapData lightmap;
    lightmap.m_Lightmap.SetInstanceID(41);
    lightmap.m_ShadowMask.SetInstanceID(43);
    source.SetLightmaps(&lightmap, 1);
    source.SetLightProbes(PPtr<Object>());
    // Records each id in visiting order and returns it unchanged, so the remap leaves the
    // references as they were.
    struct Recorder : GenerateIDFunctor
    {
        int32_t GenerateInstanceID(int32_t id, FieldMetaFlags) override
        {
            seen.push_back(id);
            return id;
        }
        std::vector<int32_t> seen;
    } recorder;
    RemapPPtrTransfer remap(0, false);
    remap.SetGenerateIDFunctor(&recorder);
    source.TransferRemapPPtr(remap);
    // The light probes come first, as in the stored field order, followed by the lightmap's three
    // textures. The zeros are the null probes and the texture left unset: null references are
    // visited too.
    EXPECT_EQ(recorder.seen, (std::vector<int32_t>{0, 41, 0, 43}));
}

TEST_F(LightmapSettingsTest, OlderVersionsConvertOnTheSafeRead)
{
    struct Case
    {
        const char* what;
        int16_t version;
        int32_t storedMode;
        // Renaming the field in the tree makes the reader see data with another spelling, or
        // without the field when the name is unknown to it.
        const char* renameShadowmaskTo; // null: keep the field
        bool storedShadowmask;
        int32_t expectedMode;
        bool expectedShadowmask;
    };
    // The stored values differ from the expected ones wherever a conversion or default must apply.
    // In the second case false is stored under a name the reader does not know, so the default
    // true remains. In the last two, a stored true must come back as false.
    const std::vector<Case> cases = {
        {"version 10 with m_UseShadowMask", 10, 0, "m_UseShadowMask", false, 0, false},
        {"version 10 without it keeps the default", 10, 0, "m_Absent", false, 0, true},
        {"version 8 clamps mode 2", 8, 2, nullptr, true, 1, false},
        {"version 3 is always directional", 3, 0, nullptr, true, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LightmapSettings& source = MakeLoose<LightmapSettings>();
        source.SetLightmapsMode(c.storedMode);
        source.SetUseShadowmask(c.storedShadowmask);
        TypeTree tree(kMemTempAlloc);
        GenerateObjectTree(source, tree);
        // The bytes are written in the current layout. The edited tree alone makes them look
        // older, so it must be changed before the safe read.
        SetStoredVersion(tree, c.version);
        if (c.renameShadowmaskTo != nullptr)
        {
            ASSERT_TRUE(RenameStoredField(tree, 1, "m_UseShadowmask", c.renameShadowmaskTo));
        }
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        LightmapSettings& read = MakeLoose<LightmapSettings>();
        SafeReadObject(read, tree, bytes);
        EXPECT_EQ(read.GetLightmapsMode(), c.expectedMode);
        // Up to version 9 the shadow mask comes from "m_ShadowMaskMode" alone (absent here: off).
        EXPECT_EQ(read.GetUseShadowmask(), c.expectedShadowmask);
    }
}

TEST_F(LightmapSettingsTest, BakedEnvironmentWithoutBakedLightmapsIsStoredAsRealtime)
{
    LightmapSettings& source = MakeLoose<LightmapSettings>();
    source.GetGISettings().m_EnvironmentLightingMode = 1;
    source.GetGISettings().m_EnableBakedLightmaps = false;
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    LightmapSettings& read = MakeLoose<LightmapSettings>();
    ReadObject(read, bytes);
    EXPECT_EQ(read.GetSharedData().m_GISettings.m_EnvironmentLightingMode, 0u);
    // The live object keeps its 1: the change to realtime happens on the way through storage and
    // does not alter the settings being saved.
    EXPECT_EQ(source.GetSharedData().m_GISettings.m_EnvironmentLightingMode, 1u);
}

TEST_F(LightmapSettingsTest, AHeldSnapshotKeepsTheOldValuesWhileTheMainThreadChangesThem)
{
    LightmapSettings& settings = MakeLoose<LightmapSettings>();
    const LightmapData one[1] = {};
    settings.SetLightmaps(one, 1);
    // Two references now exist, one of the settings and one held here. This is what makes the next
    // change copy the record instead of writing into it.
    SharedLightmapSettingsData* held = settings.AcquireSharedData();
    EXPECT_EQ(held->GetRefCount(), 2);

    const LightmapData three[3] = {};
    settings.SetLightmaps(three, 3);
    settings.SetLightmapsMode(0);
    EXPECT_EQ(held->m_LightmapTextures.size(), 1u);
    // 1 is the mode the settings started with; the new value 0 went to the copy.
    EXPECT_EQ(held->m_LightmapsMode, 1);
    EXPECT_EQ(held->GetRefCount(), 1) << "the settings moved to a copy";
    EXPECT_NE(&settings.GetSharedData(), held);
    EXPECT_EQ(settings.GetSharedData().m_LightmapTextures.size(), 3u);

    // Released on another thread: the last reference frees it (the sanitizer sees a double free or a leak).
    std::thread worker([held] { LightmapSettings::ReleaseSharedData(held); });
    worker.join();

    // Acquired and released at once, which brings the count back to one. The pointer is kept just
    // to compare addresses after the next change.
    SharedLightmapSettingsData* unique = settings.AcquireSharedData();
    LightmapSettings::ReleaseSharedData(unique);
    settings.SetLightmapsMode(1);
    EXPECT_EQ(&settings.GetSharedData(), unique) << "no copy without another holder";
}

TEST_F(LightmapSettingsTest, MissingLightmapTexturesBindTheFallback)
{
    // Set before SetLightmaps, so the fallback is in place when the texture IDs are filled in.
    SetLightmapFallbackTextureID(TextureID(77));
    LightmapSettings& settings = MakeLoose<LightmapSettings>();
    const LightmapData empty[1] = {};
    settings.SetLightmaps(empty, 1);
    const LightmapTextureIDs& ids = settings.GetSharedData().m_LightmapTextures[0];
    EXPECT_EQ(ids.color.m_ID, 77u);
    EXPECT_EQ(ids.directional.m_ID, 77u);
    EXPECT_EQ(ids.shadowMask.m_ID, 77u);
    // A fallback bound in the shadow mask slot does not count as having a shadow mask.
    EXPECT_FALSE(settings.GetSharedData().m_HasShadowMasks);
    // The fallback is set through a free function and outlives this settings object, so it is put
    // back for the tests that follow.
    SetLightmapFallbackTextureID(TextureID());
}

TEST_F(LightmapSettingsTest, TheLightmapLimitIsTheLastAcceptedCount)
{
    LightmapSettings& settings = MakeLoose<LightmapSettings>();
    // One element above the limit, so the same array serves the accepted call with 65533 and the
    // refused one with 65534.
    std::vector<LightmapData> lightmaps(LightmapSettings::kMaxLightmaps + 1);
    settings.SetLightmaps(lightmaps.data(), LightmapSettings::kMaxLightmaps);
    EXPECT_EQ(settings.GetSharedData().m_LightmapTextures.size(), 65533u);
    LogCapture capture;
    // A list that is too long is refused as a whole and not cut to the limit.
    settings.SetLightmaps(lightmaps.data(), lightmaps.size());
    EXPECT_TRUE(capture.HasEntryContaining(
        "Can't append 65534 lightmaps, since that would exceed the 65533 lightmaps limit. "));
    EXPECT_EQ(settings.GetLightmaps().size(), 65533u) << "the list is left unchanged";
}
