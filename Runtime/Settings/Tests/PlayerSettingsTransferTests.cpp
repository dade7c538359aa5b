// The player settings' stored form: the layout (field names, types, alignment) and the bytes the
// streamed writer gives for reset settings and for settings with every kind of field changed, each
// pinned by size and FNV-1a hash, so a rewrite of the transfer keeps what data files hold; the
// streamed reader brings back what was written, and Reset brings back the defaults.
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace PlayerSettingsTransferTestsCpp
{
class ObjectModel : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel)); }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModel);

uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = 14695981039346656037ull)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

uint64_t HashOf(const ByteBuffer& bytes)
{
    return Fnv1a(bytes.data(), bytes.size());
}

// Every node's level, type, name, size, version, array flag and meta flags, in order.
uint64_t HashOf(const TypeTree& tree)
{
    const TypeTreeData& data = tree.GetData();
    uint64_t hash = Fnv1a(nullptr, 0);
    for (const TypeTreeNode& node : data.m_Nodes)
    {
        const char* type = TypeTree_GetString(data, node.m_TypeStrOffset);
        const char* name = TypeTree_GetString(data, node.m_NameStrOffset);
        const int64_t numbers[] = {node.m_Level, node.m_ByteSize, node.m_Version, node.m_TypeFlags, node.m_MetaFlag};
        hash = Fnv1a(type, std::strlen(type) + 1, hash);
        hash = Fnv1a(name, std::strlen(name) + 1, hash);
        hash = Fnv1a(numbers, sizeof(numbers), hash);
    }
    return hash;
}

class PlayerSettingsTransferTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (PlayerSettings* settings : m_Made)
            DestroySingleObject(settings);
    }

    PlayerSettings& MakeReset()
    {
        PlayerSettings* settings = Object::Produce<PlayerSettings>();
        settings->Reset();
        m_Made.push_back(settings);
        return *settings;
    }

    // A value other than the default in fields of each kind and in each aligned run.
    static void ChangeFields(PlayerSettings& settings)
    {
        settings.productGUID.data[0] = 0x01020304;
        settings.productGUID.data[3] = 0xA0B0C0D0;
        settings.AndroidProfiler = true;
        settings.defaultScreenOrientation = 1;
        settings.companyName = "Brenvik";
        settings.productName = "Quarn";
        settings.cursorHotspot = Vector2f(2.5f, -1.0f);
        settings.defaultScreenWidth = 2436;
        settings.m_ActiveColorSpace = 1;
        settings.m_MTRendering = false;
        settings.m_StackTraceTypes.assign({0, 2, 1, 0, 2, 1});
        settings.iosShowActivityIndicatorOnLoading = 3;
        settings.allowedAutorotateToLandscapeLeft = false;
        settings.androidBlitType = 2;
        settings.prepareIOSForRecording = true;
        settings.deferSystemGesturesMode = 4;
        settings.m_CarriedWindowFlag = true;
        settings.macAppStoreCategory = "public.app-category.puzzle-games";
        settings.allowFullscreenSwitch = false;
        settings.fullscreenMode = 3;
        settings.xboxSpeechDB = 7;
        settings.xboxEnableGuest = true;
        settings.xboxEnablePIXSampling = true;
        settings.metalFramebufferOnly = true;
        settings.xboxOneXResolution = 1;
        settings.xboxOnePresentImmediateThreshold = 50;
        settings.switchNVNOtherPoolsGranularity = 8388608;
        settings.vulkanEnableSetSRGBWrite = true;
        settings.m_SupportedAspectRatios.m_16x10 = false;
        settings.bundleVersion = "2.4.1";
        settings.metroInputSource = 2;
        settings.xboxOneEnable7thCore = false;
        settings.isWsaHolographicRemotingEnabled = true;
        settings.enableFrameTimingStats = true;
        settings.useHDRDisplay = true;
        settings.m_ColorGamuts.assign({0, 3});
        settings.targetPixelDensity = 320;
        settings.androidMaxAspectRatio = 2.4f;
        settings.cloudProjectId = "cloud";
        settings.projectName = "Bridges";
        settings.organizationId = "org";
        settings.legacyClampBlendShapeWeights = true;
    }

private:
    std::vector<PlayerSettings*> m_Made;
};
} // namespace PlayerSettingsTransferTestsCpp

using namespace PlayerSettingsTransferTestsCpp;

TEST_F(PlayerSettingsTransferTest, DescribesTheStoredLayoutWhenGenerated)
{
    TypeTree tree;
    GenerateObjectTree(MakeReset(), tree);
    EXPECT_EQ(tree.GetData().m_Nodes.size(), 228u);
    EXPECT_EQ(HashOf(tree), 16899701726695431787ull);
}

TEST_F(PlayerSettingsTransferTest, WritesTheStoredBytesWhenResetOrChanged)
{
    struct Case
    {
        const char* name;
        bool changed;
        size_t size;
        uint64_t hash;
    };
    const Case cases[] = {
        {"reset", false, 588, 16384133166574756027ull},
        {"changed", true, 636, 15159779817859655821ull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlayerSettings& settings = MakeReset();
        if (c.changed)
            ChangeFields(settings);
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(settings, bytes);
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(HashOf(bytes), c.hash);
    }
}

TEST_F(PlayerSettingsTransferTest, ReadsBackWhatItWroteWhenStreamed)
{
    PlayerSettings& source = MakeReset();
    ChangeFields(source);
    ByteBuffer written(kMemTempAlloc);
    WriteObject(source, written);

    PlayerSettings& read = MakeReset();
    EXPECT_EQ(ReadObject(read, written), written.size());
    ByteBuffer again(kMemTempAlloc);
    WriteObject(read, again);
    EXPECT_EQ(HashOf(again), HashOf(written));
    EXPECT_EQ(read.productName, "Quarn");
    EXPECT_EQ(read.macAppStoreCategory, "public.app-category.puzzle-games");
    EXPECT_EQ(read.xboxOnePresentImmediateThreshold, 50u);
    EXPECT_FALSE(read.m_SupportedAspectRatios.m_16x10);
    EXPECT_EQ(read.m_ColorGamuts.size(), 2u);
    EXPECT_TRUE(read.legacyClampBlendShapeWeights);

    // The converting reader, with the layout the settings describe, brings back the same bytes.
    TypeTree tree;
    GenerateObjectTree(source, tree);
    PlayerSettings& converted = MakeReset();
    EXPECT_EQ(SafeReadObject(converted, tree, written), written.size());
    ByteBuffer convertedBytes(kMemTempAlloc);
    WriteObject(converted, convertedBytes);
    EXPECT_EQ(HashOf(convertedBytes), HashOf(written));
    EXPECT_TRUE(converted.legacyClampBlendShapeWeights);
}

TEST_F(PlayerSettingsTransferTest, WritesTheResetBytesAgainWhenResetAfterChanges)
{
    PlayerSettings& changed = MakeReset();
    ChangeFields(changed);
    changed.Reset();
    // The identity fields are the project's and survive a reset; the rest go back to the defaults.
    EXPECT_EQ(changed.productName, "Quarn");
    EXPECT_EQ(changed.companyName, "Brenvik");
    EXPECT_EQ(changed.macAppStoreCategory, "public.app-category.games");
    EXPECT_EQ(changed.bundleVersion, "1.0");
    // A six-entry stack-trace list is kept as it is (Reset only brings it to six entries).
    EXPECT_EQ(changed.m_StackTraceTypes[1], 2);
    changed.m_StackTraceTypes.assign(PlayerSettings::kStackTraceTypeCount, 1);
    changed.productGUID = GUID();
    changed.companyName.clear();
    changed.productName.clear();
    changed.cloudProjectId.clear();
    changed.projectName.clear();
    changed.organizationId.clear();

    ByteBuffer afterReset(kMemTempAlloc);
    WriteObject(changed, afterReset);
    ByteBuffer fresh(kMemTempAlloc);
    WriteObject(MakeReset(), fresh);
    EXPECT_EQ(afterReset.size(), fresh.size());
    EXPECT_EQ(HashOf(afterReset), HashOf(fresh));
}
