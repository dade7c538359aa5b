// The quality settings: the built-in levels, their stored form (layout, round trips through both
// readers, refusal of damaged data, older forms), the consistency clamps, and what choosing a level
// does: the preference it leaves, the level a later load starts on, the screen set up again.
#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace QualitySettingsTestsLocal
{
// Every field of a level differs from the built-in levels' and from the other levels'.
QualitySetting DistinctLevel(int32_t seed)
{
    QualitySetting level;
    level.name = std::string("Level " + std::to_string(seed) + ", a name past the inline buffer").c_str();
    level.pixelLightCount = 5 + seed;
    level.shadows = 1;
    level.shadowResolution = 3;
    level.shadowProjection = 0;
    level.shadowCascades = 4;
    level.shadowDistance = 33.5f + seed;
    level.shadowNearPlaneOffset = 1.25f;
    level.shadowCascade2Split = 0.4f;
    level.shadowCascade4Split = Vector3f(0.1f, 0.3f, 0.6f + seed);
    level.shadowmaskMode = 1;
    level.skinWeights = 4;
    level.textureQuality = 3;
    level.anisotropicTextures = 2;
    level.antiAliasing = 8;
    // Alternates by parity: seeds 0, 1 and 2 give 2, 3 and 2, all inside the 0 to 4 range that the
    // consistency check keeps.
    level.vSyncCount = 2 + seed % 2;
    level.softParticles = true;
    level.softVegetation = seed % 2 == 0;
    level.realtimeReflectionProbes = true;
    level.billboardsFaceCameraPosition = seed % 2 == 1;
    level.lodBias = 1.75f;
    level.maximumLODLevel = 6;
    level.particleRaycastBudget = 777 + seed;
    level.streamingMipmapsActive = true;
    level.streamingMipmapsAddAllCameras = false;
    level.streamingMipmapsMemoryBudget = 96.5f;
    level.streamingMipmapsRenderersPerFrame = 12;
    level.streamingMipmapsMaxLevelReduction = 5;
    level.streamingMipmapsMaxFileIORequests = 64;
    level.asyncUploadTimeSlice = 7;
    level.asyncUploadBufferSize = 48;
    level.asyncUploadPersistentBuffer = false;
    level.resolutionScalingFixedDPIFactor = 0.75f + seed;
    return level;
}

// Takes the expected level first and the one under test second. The fields are listed by hand, so
// a field added to QualitySetting has to be added here and in DistinctLevel, or the round trip
// test will not notice that it is lost.
void ExpectSameLevel(const QualitySetting& a, const QualitySetting& b)
{
    EXPECT_STREQ(b.name.c_str(), a.name.c_str());
// Streams the field's name into the failure message, since the two values alone would not tell
// which of the many comparisons failed.
#define QUARN_EXPECT_FIELD(field) EXPECT_EQ(b.field, a.field) << #field
    QUARN_EXPECT_FIELD(pixelLightCount);
    QUARN_EXPECT_FIELD(shadows);
    QUARN_EXPECT_FIELD(shadowResolution);
    QUARN_EXPECT_FIELD(shadowProjection);
    QUARN_EXPECT_FIELD(shadowCascades);
    QUARN_EXPECT_FIELD(shadowDistance);
    QUARN_EXPECT_FIELD(shadowNearPlaneOffset);
    QUARN_EXPECT_FIELD(shadowCascade2Split);
    QUARN_EXPECT_FIELD(shadowCascade4Split.x);
    QUARN_EXPECT_FIELD(shadowCascade4Split.y);
    QUARN_EXPECT_FIELD(shadowCascade4Split.z);
    QUARN_EXPECT_FIELD(shadowmaskMode);
    QUARN_EXPECT_FIELD(skinWeights);
    QUARN_EXPECT_FIELD(textureQuality);
    QUARN_EXPECT_FIELD(anisotropicTextures);
    QUARN_EXPECT_FIELD(antiAliasing);
    QUARN_EXPECT_FIELD(vSyncCount);
    QUARN_EXPECT_FIELD(softParticles);
    QUARN_EXPECT_FIELD(softVegetation);
    QUARN_EXPECT_FIELD(realtimeReflectionProbes);
    QUARN_EXPECT_FIELD(billboardsFaceCameraPosition);
    QUARN_EXPECT_FIELD(lodBias);
    QUARN_EXPECT_FIELD(maximumLODLevel);
    QUARN_EXPECT_FIELD(particleRaycastBudget);
    QUARN_EXPECT_FIELD(streamingMipmapsActive);
    QUARN_EXPECT_FIELD(streamingMipmapsAddAllCameras);
    QUARN_EXPECT_FIELD(streamingMipmapsMemoryBudget);
    QUARN_EXPECT_FIELD(streamingMipmapsRenderersPerFrame);
    QUARN_EXPECT_FIELD(streamingMipmapsMaxLevelReduction);
    QUARN_EXPECT_FIELD(streamingMipmapsMaxFileIORequests);
    QUARN_EXPECT_FIELD(asyncUploadTimeSlice);
    QUARN_EXPECT_FIELD(asyncUploadBufferSize);
    QUARN_EXPECT_FIELD(asyncUploadPersistentBuffer);
    QUARN_EXPECT_FIELD(resolutionScalingFixedDPIFactor);
#undef QUARN_EXPECT_FIELD
}

void ExpectBuiltinLevels(const QualitySettings& settings)
{
    // A fatal failure in a helper returns from the helper alone. That is enough here to keep the
    // loop from indexing past a shorter list, but the calling test carries on.
    ASSERT_EQ(settings.GetLevelCount(), kBuiltinQualityLevelCount);
    for (int32_t i = 0; i < kBuiltinQualityLevelCount; ++i)
    {
        SCOPED_TRACE(i);
        ExpectSameLevel(MakeBuiltinQualityLevel(i), settings.GetLevels()[i]);
    }
}

void Customise(QualitySettings& settings)
{
    dynamic_array<QualitySetting> levels;
    for (int32_t i = 0; i < 3; ++i)
        levels.push_back(DistinctLevel(i));
    // Three levels and current index 1 differ from the six levels and index 5 of fresh settings,
    // so a reader that silently kept its starting state would be caught.
    settings.SetLevels(levels);
    settings.SetStoredCurrentIndex(1);
}

// Writes a stand-in record (an older layout) and describes it, as an older engine stored it.
template <class T> void StoreOlderForm(T& value, TypeTree& tree, ByteBuffer& bytes)
{
    // The tree and the bytes come from the same Transfer method, so they agree on the fields,
    // their order and the version. Any condition inside that method must therefore give the same
    // answer in both passes.
    GenerateTypeTree generate(tree, 0, &value, sizeof(T));
    generate.Transfer(value, "Base");
    StreamedBinaryWrite write(0);
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    write.Transfer(value, "Base");
    // Finishes the cached write, so that the buffer holds the complete record before a caller
    // reads it.
    write.GetCachedWriter().CompleteWriting();
}

// A level of the first stored form: a name, a blend-weight count under its former name and the
// vertical-blank flag that came before the synchronisation count.
struct FirstFormLevel
{
    core::string name;
    int32_t blendWeights = 4;
    bool syncToVBL = true;
    // Reports the type name of the current class, not of this struct, so the generated tree looks
    // like one stored for a real quality level.
    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "name");
        transfer.Transfer(blendWeights, "blendWeights");
        transfer.Transfer(syncToVBL, "syncToVBL");
    }
};

// Settings of version 4: the list, the per-platform defaults and the editor's level.
struct Version4Settings
{
    int32_t m_CurrentQuality = 0;
    dynamic_array<FirstFormLevel> m_QualitySettings{kMemTempAlloc};
    int32_t m_DefaultMobileQuality = 2;
    // Steers Transfer and is not stored itself. When false, the mobile default is missing from
    // both the tree and the bytes, as opposed to being present with some value.
    bool storeMobileDefault = false;
    static const char* GetTypeString() { return "QualitySettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        if (storeMobileDefault)
            transfer.Transfer(m_DefaultMobileQuality, "m_DefaultMobileQuality");
    }
};

// Settings of versions 2 and 3: six named records instead of a list.
struct NamedRecordSettings
{
    // Not written as a field: it becomes the version number in the type tree, which lets one
    // struct serve for both version 3 and version 2.
    int16_t version = 3;
    FirstFormLevel records[6];
    static const char* GetTypeString() { return "QualitySettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        // These are the field names under which the six records are stored, and the order is that
        // of the levels: "Fastest" ends up as level 0 and "Fantastic" as level 5.
        const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
        for (int i = 0; i < 6; ++i)
            transfer.Transfer(records[i], names[i]);
    }
};

// A fresh process's texture filtering: each texture's own anisotropic level, no mip levels dropped.
constexpr int32_t kPerTextureAnisotropy = 1;
constexpr int32_t kFullTextureResolution = 0;

// Each test starts from the texture filtering a fresh process has and leaves it so: a level an earlier
// test chose keeps its anisotropic mode process-wide, and choosing a level of the same mode sends the
// textures nothing. The recording device and the texture a test makes are given back in TearDown, so a
// failed assertion leaves no device of a finished test's stack in place.
class QualitySettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateScreenManager();
        ResetTextureFiltering();
    }
    void TearDown() override
    {
        // The order matters: the texture is destroyed while the recording device it was created on
        // is still installed, and the filtering is reset before the previous device comes back.
        if (m_Texture != nullptr)
            DestroySingleObject(m_Texture);
        ResetTextureFiltering();
        if (m_DeviceInstalled)
        {
            // A test may overwrite the format usages in the process-wide capabilities, so they are
            // reset along with the device.
            GetGraphicsCaps().Reset();
            SetGfxDevice(m_PreviousDevice);
        }
        DestroyScreenManager();
    }
    static void ResetTextureFiltering()
    {
        Texture::SetAnisotropicFilteringMode(kPerTextureAnisotropy, true);
        Texture::SetMasterTextureLimit(kFullTextureResolution, false);
    }
    // The recording device in place of the process's until the test ends.
    RecordingGfxDevice& InstallRecordingDevice()
    {
        // Call this at most once in a test. A second call would remember the recording device
        // itself as the previous one, and TearDown would then put back a pointer to a member that
        // is about to be destroyed.
        m_PreviousDevice = GetUncheckedGfxDevice();
        m_DeviceInstalled = true;
        SetGfxDevice(&m_Device);
        return m_Device;
    }

    FoundationTestFolder m_Folder; // a private preferences store
    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    // Kept apart from m_PreviousDevice because the previous device may be null, and a null one has
    // to be put back just the same.
    bool m_DeviceInstalled = false;
    Texture2D* m_Texture = nullptr; // destroyed in TearDown
};
} // namespace QualitySettingsTestsLocal

using namespace QualitySettingsTestsLocal;

TEST(QualitySettings, StartsOnTheHighestOfTheSixBuiltinLevels)
{
    ScopedSettings<QualitySettings> settings;
    ASSERT_EQ(settings->GetLevelCount(), 6);
    EXPECT_EQ(settings->GetCurrentIndex(), 5);
    // The table holds values that tell the levels apart; the two checks at the end of the loop
    // cover fields that are equal on all six. The 255 skin weights of "Ultra" are a legal value:
    // the consistency check turns a written 5 into 255 as well.
    const struct
    {
        const char* name;
        int32_t shadows, antiAliasing, vSyncCount, skinWeights, particleRaycastBudget;
        float shadowDistance, lodBias;
        bool softVegetation;
    } expected[] = {
        {"Very Low", 0, 0, 0, 1, 4, 15.0f, 0.3f, false}, {"Low", 0, 0, 0, 2, 16, 20.0f, 0.4f, false},
        {"Medium", 1, 0, 1, 2, 64, 20.0f, 0.7f, false},  {"High", 2, 0, 1, 2, 256, 40.0f, 1.0f, true},
        {"Very High", 2, 2, 1, 4, 1024, 70.0f, 1.5f, true}, {"Ultra", 2, 2, 1, 255, 4096, 150.0f, 2.0f, true},
    };
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const QualitySetting& level = settings->GetLevels()[i];
        EXPECT_STREQ(level.name.c_str(), expected[i].name);
        EXPECT_EQ(level.shadows, expected[i].shadows);
        EXPECT_EQ(level.antiAliasing, expected[i].antiAliasing);
        EXPECT_EQ(level.vSyncCount, expected[i].vSyncCount);
        EXPECT_EQ(level.skinWeights, expected[i].skinWeights);
        EXPECT_EQ(level.particleRaycastBudget, expected[i].particleRaycastBudget);
        EXPECT_EQ(level.shadowDistance, expected[i].shadowDistance);
        EXPECT_EQ(level.lodBias, expected[i].lodBias);
        EXPECT_EQ(level.softVegetation, expected[i].softVegetation);
        EXPECT_EQ(level.shadowProjection, 1) << "equal on every level";
        EXPECT_EQ(level.streamingMipmapsMaxFileIORequests, 1024);
    }
}

TEST(QualitySettings, DescribesItsStoredFormAsVersion5OverLevelsOfVersion2)
{
    ScopedSettings<QualitySettings> settings;
    TypeTree tree;
    GenerateObjectTree(*settings, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "QualitySettings");
    EXPECT_EQ(root.GetNode().m_Version, 5);
    // The walk compares names in stored order, and the null check after the loop rejects an extra
    // field at the end. Order counts because the streamed form carries no names: moving a field
    // would make existing data read wrongly.
    const std::vector<std::string> top = {"m_CurrentQuality", "m_QualitySettings", "m_StrippedMaximumLODLevel"};
    TypeTreeIterator field = root.Children();
    for (const std::string& name : top)
    {
        ASSERT_FALSE(field.IsNull());
        EXPECT_EQ(field.Name(), name);
        field = field.Next();
    }
    EXPECT_TRUE(field.IsNull());
    const TypeTreeIterator list = FindChildNamed(root, "m_QualitySettings");
    EXPECT_STREQ(list.Type(), "vector");
    // The vector node holds an array node, and the second child of that describes the element
    // type.
    const TypeTreeIterator element = list.Children().Children().Next();
    EXPECT_STREQ(element.Type(), "QualitySetting");
    EXPECT_EQ(element.GetNode().m_Version, 2);
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"name", "string"}, {"pixelLightCount", "int"}, {"shadows", "int"}, {"shadowResolution", "int"},
        {"shadowProjection", "int"}, {"shadowCascades", "int"}, {"shadowDistance", "float"},
        {"shadowNearPlaneOffset", "float"}, {"shadowCascade2Split", "float"}, {"shadowCascade4Split", "Vector3f"},
        {"shadowmaskMode", "int"}, {"skinWeights", "int"}, {"textureQuality", "int"}, {"anisotropicTextures", "int"},
        {"antiAliasing", "int"}, {"vSyncCount", "int"}, {"softParticles", "bool"}, {"softVegetation", "bool"},
        {"realtimeReflectionProbes", "bool"}, {"billboardsFaceCameraPosition", "bool"}, {"lodBias", "float"},
        {"maximumLODLevel", "int"}, {"particleRaycastBudget", "int"}, {"streamingMipmapsActive", "bool"},
        {"streamingMipmapsAddAllCameras", "bool"}, {"streamingMipmapsMemoryBudget", "float"},
        {"streamingMipmapsRenderersPerFrame", "int"}, {"streamingMipmapsMaxLevelReduction", "int"},
        {"streamingMipmapsMaxFileIORequests", "int"}, {"asyncUploadTimeSlice", "int"},
        {"asyncUploadBufferSize", "int"}, {"asyncUploadPersistentBuffer", "bool"},
        {"resolutionScalingFixedDPIFactor", "float"}};
    field = element.Children();
    for (const auto& [name, type] : fields)
    {
        SCOPED_TRACE(name);
        ASSERT_FALSE(field.IsNull());
        EXPECT_EQ(field.Name(), name);
        EXPECT_EQ(field.Type(), type);
        // Masks out the other meta flags. Of all the fields, softVegetation alone is expected to
        // be hidden.
        EXPECT_EQ(field.GetNode().m_MetaFlag & kMetaHidden, name == "softVegetation" ? kMetaHidden : 0u);
        field = field.Next();
    }
    EXPECT_TRUE(field.IsNull());

    // The streamed form: three 4-byte values around the count and records, each record 124 bytes
    // for an empty name (the bools padded to 4 after each run).
    settings->SetLevels(dynamic_array<QualitySetting>(1, QualitySetting()));
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*settings, bytes);
    // The 124 bytes are 4 for the empty name's length, 108 for 27 four-byte numbers (the vector
    // counts as three), and 12 for the bool runs of four, two and one, each padded to 4. With the
    // index, the count and the stripped LOD level this makes 136.
    EXPECT_EQ(bytes.size(), 4u + 4u + 124u + 4u);
}

TEST(QualitySettings, RoundTripsEveryFieldThroughEitherReader)
{
    ScopedSettings<QualitySettings> settings;
    Customise(*settings);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*settings, bytes);
    TypeTree tree;
    GenerateObjectTree(*settings, tree);

    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "SafeBinaryRead" : "StreamedBinaryRead");
        // Made anew for each reader, so the second cannot pass on what the first one left behind.
        ScopedSettings<QualitySettings> copy;
        const size_t end = safe ? SafeReadObject(*copy, tree, bytes) : ReadObject(*copy, bytes);
        // Ending exactly at the buffer's size shows that the reader neither stopped early nor took
        // padding differently from the writer.
        EXPECT_EQ(end, bytes.size());
        ASSERT_EQ(copy->GetLevelCount(), 3);
        EXPECT_EQ(copy->GetCurrentIndex(), 1);
        for (int32_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            ExpectSameLevel(settings->GetLevels()[i], copy->GetLevels()[i]);
        }
    }
}

TEST(QualitySettings, DamagedStoredFormIsRefusedWithAMessageAndTheLevelsStay)
{
    ScopedSettings<QualitySettings> settings;
    Customise(*settings);
    ByteBuffer whole(kMemTempAlloc);
    WriteObject(*settings, whole);
    TypeTree tree;
    GenerateObjectTree(*settings, tree);

    // A name whose length runs past the end, and data cut inside the second level.
    ByteBuffer longName = whole;
    const uint32_t huge = 0x7ffffff0u;
    // Bytes 0 to 3 hold the current index and 4 to 7 the level count, so offset 8 is the length of
    // the first level's name. The value stays positive as a signed number, so it is the missing
    // data and not a negative length that has to be noticed.
    std::memcpy(longName.data() + 8, &huge, sizeof(huge)); // after the index and the count
    // The three names are equally long, so the records have one size, L. The whole is 12 + 3L
    // bytes and the cut falls at 6 + 1.5L, between the second record's start at 8 + L and its end
    // at 8 + 2L. The count still promises three levels.
    ByteBuffer cut(whole.begin(), whole.begin() + whole.size() / 2, kMemTempAlloc);
    const struct
    {
        const char* name;
        const ByteBuffer* bytes;
    } cases[] = {{"name length past the end", &longName}, {"cut in half", &cut}};
    for (const auto& c : cases)
    {
        for (bool safe : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (safe ? ", converting reader" : ", streamed reader"));
            ScopedSettings<QualitySettings> copy;
            LogCapture capture;
            safe ? SafeReadObject(*copy, tree, *c.bytes) : ReadObject(*copy, *c.bytes);
            EXPECT_TRUE(capture.HasEntryContaining("is corrupted"));
            EXPECT_TRUE(capture.HasEntryContaining(
                "QualitySettings: the stored quality levels run past the end of their data; the levels are left as "
                "they were"));
            ExpectBuiltinLevels(*copy);
            // The stored index, 1, lies intact at the front of both damaged buffers, yet the
            // settings stay on 5. Refusal covers the index too; taking it alone would select a
            // level of a list that was never loaded.
            EXPECT_EQ(copy->GetCurrentIndex(), 5);
        }
    }
}

TEST(QualitySettings, ConsistencyClampsEveryLevelAndAnEmptyListGainsTheHighLevel)
{
    ScopedSettings<QualitySettings> settings;
    // One written number goes into six fields with different rules. Cascades round down to 1, 2 or
    // 4 and anti-aliasing down to 0, 2, 4 or 8, while skin weights go up, 3 to 4 and 5 to 255. The
    // rest are clamped: synchronisation to 0 to 4, shadows to 0 to 2, texture quality to 0 to 10.
    // So 3 comes out as 2, 2, 4, 3, 2, 3.
    const struct
    {
        int32_t written;
        int32_t cascades, antiAliasing, skinWeights, vSync, shadows, textureQuality;
    } cases[] = {
        {-2, 1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0},  {1, 1, 0, 1, 1, 1, 1},   {2, 2, 2, 2, 2, 2, 2},
        {3, 2, 2, 4, 3, 2, 3},  {5, 4, 4, 255, 4, 2, 5}, {6, 4, 4, 255, 4, 2, 6}, {9, 4, 8, 255, 4, 2, 9},
        {12, 4, 8, 255, 4, 2, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        QualitySetting level;
        level.shadowCascades = c.written;
        level.antiAliasing = c.written;
        level.skinWeights = c.written;
        level.vSyncCount = c.written;
        level.shadows = c.written;
        level.textureQuality = c.written;
        level.CheckConsistency();
        EXPECT_EQ(level.shadowCascades, c.cascades);
        EXPECT_EQ(level.antiAliasing, c.antiAliasing);
        EXPECT_EQ(level.skinWeights, c.skinWeights);
        EXPECT_EQ(level.vSyncCount, c.vSync);
        EXPECT_EQ(level.shadows, c.shadows);
        EXPECT_EQ(level.textureQuality, c.textureQuality);
    }
    QualitySetting level;
    // The bias has a lower limit of 0.01, so zero and negative values are raised to it and the
    // limit itself passes unchanged.
    for (float bias : {0.0f, 0.01f, -3.0f})
    {
        level.lodBias = bias;
        level.CheckConsistency();
        EXPECT_EQ(level.lodBias, 0.01f);
    }

    // A stored list without levels: the "High" level, current 0.
    ScopedSettings<QualitySettings> empty;
    empty->SetLevels(dynamic_array<QualitySetting>(1, QualitySetting()));
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*empty, bytes);
    const int32_t none = 0;
    // Builds a stored form with no levels by hand: the count at offset 4 is set to zero, the
    // buffer is cut after it, and the stripped LOD level that follows the list is added again. The
    // result is 12 bytes that are complete, so the read is not refused as damaged.
    std::memcpy(bytes.data() + 4, &none, sizeof(none));
    bytes.resize(8);
    const int32_t stripped = 0;
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&stripped),
                 reinterpret_cast<const uint8_t*>(&stripped) + sizeof(stripped));
    ReadObject(*settings, bytes);
    // The settings began with six levels and index 5, which would lie outside a list of one. The
    // index has to be brought back together with the list.
    settings->CheckConsistency();
    ASSERT_EQ(settings->GetLevelCount(), 1);
    EXPECT_STREQ(settings->GetCurrent().name.c_str(), "High");
    EXPECT_EQ(settings->GetCurrentIndex(), 0);
}

TEST(QualitySettings, OlderStoredFormsComeOutAsTheCurrentList)
{
    // Version 4: six unnamed levels take the built-in names; the mobile default becomes current.
    Version4Settings v4;
    // Differs from both results expected below, 4 and 2, so the test also shows that the stored
    // m_CurrentQuality of this version does not decide the level.
    v4.m_CurrentQuality = 5;
    // The new elements keep an empty name, which is what makes the reader fill in the built-in
    // ones.
    v4.m_QualitySettings.resize(6);
    for (bool storeMobile : {false, true})
    {
        SCOPED_TRACE(storeMobile);
        v4.storeMobileDefault = storeMobile;
        v4.m_DefaultMobileQuality = 4;
        TypeTree stored;
        ByteBuffer bytes(kMemTempAlloc);
        StoreOlderForm(v4, stored, bytes);
        ScopedSettings<QualitySettings> settings;
        // The converting reader is given the tree of the older form. It needs that tree to match
        // fields by name and to see the version, since the bytes alone carry neither.
        SafeReadObject(*settings, stored, bytes);
        ASSERT_EQ(settings->GetLevelCount(), 6);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_STREQ(settings->GetLevels()[i].name.c_str(), kQualityLevelNames[i]);
        EXPECT_EQ(settings->GetCurrentIndex(), storeMobile ? 4 : 2);
        EXPECT_EQ(settings->GetLevels()[0].skinWeights, 4) << "read under the former name";
        EXPECT_EQ(settings->GetLevels()[0].vSyncCount, 1) << "from the vertical-blank flag";
    }

    // Versions 3 and 2: six named records over the built-in levels; version 2 had no stable fit.
    for (int16_t version : {3, 2})
    {
        SCOPED_TRACE(version);
        NamedRecordSettings named;
        named.version = version;
        for (int i = 0; i < 6; ++i)
        {
            named.records[i].name = std::string("Old " + std::to_string(i)).c_str();
            // Alternating flags give counts of 1, 0, 1, 0, 1, 0, while the built-in levels have 0,
            // 0, 1, 1, 1, 1. Levels 0, 3 and 5 therefore show that the count comes from the flag
            // and not from the built-in level.
            named.records[i].syncToVBL = i % 2 == 0;
        }
        TypeTree stored;
        ByteBuffer bytes(kMemTempAlloc);
        StoreOlderForm(named, stored, bytes);
        ScopedSettings<QualitySettings> settings;
        SafeReadObject(*settings, stored, bytes);
        ASSERT_EQ(settings->GetLevelCount(), 6);
        for (int32_t i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(i);
            const QualitySetting& level = settings->GetLevels()[i];
            EXPECT_EQ(std::string(level.name.c_str()), "Old " + std::to_string(i));
            EXPECT_EQ(level.vSyncCount, i % 2 == 0 ? 1 : 0);
            EXPECT_EQ(level.particleRaycastBudget, MakeBuiltinQualityLevel(i).particleRaycastBudget)
                << "fields the record lacks keep the built-in level's";
            // The record has no such field in either version. Version 3 keeps the built-in level's
            // 1, whereas version 2 comes out as 0.
            EXPECT_EQ(level.shadowProjection, version == 2 ? 0 : 1);
        }
        // This form stores no current level at all. The result is 2, not the 5 that fresh settings
        // start on.
        EXPECT_EQ(settings->GetCurrentIndex(), 2);
    }
}

TEST_F(QualitySettingsTest, ChoosingALevelIsRememberedAndALaterLoadStartsOnIt)
{
    ScopedSettings<QualitySettings> settings;
    for (int32_t requested : {99, -3, 2})
    {
        SCOPED_TRACE(requested);
        settings->SetCurrentIndex(requested, false);
        // With six levels, 99 becomes 5, -3 becomes 0 and 2 stays.
        const int32_t selected = requested < 0 ? 0 : requested > 5 ? 5 : requested;
        EXPECT_EQ(settings->GetCurrentIndex(), selected);
        // The clamped index is remembered, not the requested one. The fallback of -1 is no valid
        // level, so a missing key cannot pass for level 0.
        EXPECT_EQ(PlayerPrefs::GetInt(kQualityLevelPreferenceKey, -1), selected);
    }
    // The stored form says level 4; the preference, level 2, wins when the settings load.
    ScopedSettings<QualitySettings> stored;
    stored->SetStoredCurrentIndex(4);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*stored, bytes);
    PlayerPrefs::SetInt(kQualityLevelPreferenceKey, 2);
    ScopedSettings<QualitySettings> loaded;
    ReadObject(*loaded, bytes);
    // Reading alone does not consult the preference: the stored 4 stands here and gives way to 2
    // only in the steps that follow the read.
    EXPECT_EQ(loaded->GetCurrentIndex(), 4);
    loaded->CheckConsistency();
    loaded->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(loaded->GetCurrentIndex(), 2);
    // Without a preference the stored level stays; a preference past the list is clamped.
    PlayerPrefs::DeleteKey(kQualityLevelPreferenceKey);
    // Read again because the settings now stand on 2 from the preference. Without this the check
    // could not tell a kept stored level from a leftover one.
    ReadObject(*loaded, bytes);
    loaded->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(loaded->GetCurrentIndex(), 4);
    PlayerPrefs::SetInt(kQualityLevelPreferenceKey, 40);
    // No new read this time: the preference of 40 is clamped to the last index, 5, and replaces
    // the current 4.
    loaded->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(loaded->GetCurrentIndex(), 5);
}

TEST_F(QualitySettingsTest, ExpensiveChangesSetTheScreenUpAgainOnlyWhenSamplingOrSynchronisationDiffer)
{
    ScopedSettings<QualitySettings> settings;
    ScreenManager& screen = GetScreenManager();
    const struct
    {
        int32_t from, to;
        bool expensive;
        bool refresh;
    } cases[] = {
        {0, 4, true, true},   // anti-aliasing 0 -> 2
        {0, 4, false, false}, // the same change without expensive changes
        {3, 2, true, false},  // equal anti-aliasing and synchronisation
        {1, 2, true, true},   // synchronisation 0 -> 1
        {5, 5, true, false},  // the same level
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << (c.expensive ? " expensive" : ""));
        settings->SetCurrentIndex(c.from, false);
        // Moving to the starting level may itself have asked for a refresh, and the request stays
        // pending until cleared. Without this line the check could see the first switch and not
        // the second.
        screen.ClearResolutionRefreshPending();
        settings->SetCurrentIndex(c.to, c.expensive);
        EXPECT_EQ(screen.IsResolutionRefreshPending(), c.refresh);
    }
    // A changed synchronisation count always sets the screen up again; anti-aliasing never does.
    settings->SetCurrentIndex(2, false);
    screen.ClearResolutionRefreshPending();
    // Level 2 starts with anti-aliasing 0, so this is a real change, 3 being rounded down to 2,
    // and still no refresh is asked for.
    settings->SetAntiAliasing(3);
    EXPECT_FALSE(screen.IsResolutionRefreshPending());
    EXPECT_EQ(settings->GetCurrent().antiAliasing, 2) << "clamped as the consistency check does";
    // Level 2 already has a count of 1, so setting it again must leave the screen alone. The 9
    // that follows is clamped to 4, which does differ from 1.
    settings->SetVSyncCount(1);
    EXPECT_FALSE(screen.IsResolutionRefreshPending()) << "unchanged";
    settings->SetVSyncCount(9);
    EXPECT_TRUE(screen.IsResolutionRefreshPending());
    EXPECT_EQ(settings->GetCurrent().vSyncCount, 4);
}

TEST_F(QualitySettingsTest, ALevelsAnisotropicModeReachesEveryTexture)
{
    RecordingGfxDevice& device = InstallRecordingDevice();
    for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
        usages = ~0u; // every format filters
    // Made after the recording device is installed, so that the texture is created on it and its
    // parameters can be seen in the recorded calls.
    m_Texture = Object::Produce<Texture2D>();
    Texture2D* texture = m_Texture;
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
    // Chosen to lie between 1 and 9, so the three modes give three different results: 1 when off,
    // 4 when the texture decides, and 9 when forced.
    texture->SetAnisoLevel(4);
    {
        ScopedSettings<QualitySettings> settings;
        // The built-in levels: 0 (Very Low) turns anisotropy off, 2 (Medium) leaves it to each
        // texture, 4 (Very High) forces at least 9.
        const int32_t cases[][2] = {{4, 9}, {0, 1}, {2, 4}};
        // The order of the levels matters. The fixture starts in the per-texture mode, and
        // choosing a level of the mode already in force sends nothing, so beginning with level 2
        // would leave no call to inspect. Each case here changes the mode of the one before.
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "level " << c[0]);
            device.calls.clear();
            settings->SetCurrentIndex(c[0], false);
            const auto sent = device.CallsOf(RecordingGfxDevice::Call::Kind::SetTextureParams);
            // Fatal on purpose, because back() on an empty list is undefined.
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back().texture, texture->GetTextureID());
            EXPECT_EQ(sent.back().params.anisotropy, c[1]);
        }
    }
}

TEST_F(QualitySettingsTest, SwitchingLevelsPushesEachValueToItsSystem)
{
    InstallRecordingDevice();
    {
        ScopedSettings<QualitySettings> settings;
        // Works on a copy of the built-in list and hands it back through SetLevels. Levels 1 and 4
        // get values of their own; the others keep the built-in ones.
        dynamic_array<QualitySetting> levels = settings->GetLevels();
        levels[1].maximumLODLevel = 1;
        levels[1].streamingMipmapsActive = true;
        levels[1].streamingMipmapsMemoryBudget = 64.0f;
        levels[1].streamingMipmapsRenderersPerFrame = 8;
        levels[4].maximumLODLevel = 3;
        settings->SetLevels(levels);
        // Acts as a floor under each level's own LOD value. Level 1 asks for 1 and gets 2, level 4
        // asks for 3 and keeps it, and levels that ask for 0 get 2.
        settings->SetStrippedMaximumLODLevel(2);
        ScreenManager& screen = GetScreenManager();
        // SetQualityLevel(i, true) then (j, false): what reaches the textures, the LOD and streaming
        // values and the screen. The world always plays, so the stripped level 2 is the least LOD level.
        struct Case
        {
            int32_t level;
            bool expensive;
            int32_t mipLimit;
            int32_t anisotropyMode;
            float lodBias;
            int32_t maximumLOD;
            bool streaming;
            float budget;
            int32_t renderersPerFrame;
            bool screenRefresh;
        };
        // The cases run in sequence on one object, so the refresh expected in each depends on the
        // level before it. Going from 4 to 1 changes anti-aliasing but is not expensive, so
        // nothing is pending. Going on to 5 also takes streaming from level 1's values back to
        // off, 512 and 512, which shows that old values do not linger.
        const Case cases[] = {
            {0, false, 1, 0, 0.3f, 2, false, 512.0f, 512, false},
            {4, true, 0, 2, 1.5f, 3, false, 512.0f, 512, true}, // anti-aliasing 0 -> 2
            {1, false, 0, 0, 0.4f, 2, true, 64.0f, 8, false},   // the same change without expensive changes
            {5, true, 0, 2, 2.0f, 2, false, 512.0f, 512, true},
            {4, false, 0, 2, 1.5f, 3, false, 512.0f, 512, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "level " << c.level << (c.expensive ? " expensive" : ""));
            // A pending refresh survives from one case to the next, so it is cleared before the
            // switch under test.
            screen.ClearResolutionRefreshPending();
            // The counter runs on across tests and cases, so its growth is compared and not its
            // value. Exactly one more means that a switch pushes its values once, not once per
            // system.
            const uint32_t applied = GetPushedQualityValues().applyCount;
            settings->SetCurrentIndex(c.level, c.expensive);
            const QualityPushedValues& pushed = GetPushedQualityValues();
            EXPECT_EQ(pushed.applyCount, applied + 1);
            // The mip limit and the anisotropic mode are read back from the texture class itself,
            // the LOD and streaming values from the record of what was pushed.
            EXPECT_EQ(Texture::GetMasterTextureLimit(), c.mipLimit);
            EXPECT_EQ(Texture::GetAnisotropicFilteringMode(), c.anisotropyMode);
            EXPECT_FLOAT_EQ(pushed.lodBias, c.lodBias);
            EXPECT_EQ(pushed.maximumLODLevel, c.maximumLOD);
            EXPECT_EQ(pushed.streamingMipmapsActive, c.streaming);
            EXPECT_FLOAT_EQ(pushed.streamingMipmapsMemoryBudget, c.budget);
            EXPECT_EQ(pushed.streamingMipmapsRenderersPerFrame, c.renderersPerFrame);
            EXPECT_EQ(screen.IsResolutionRefreshPending(), c.screenRefresh);
            EXPECT_EQ(PlayerPrefs::GetInt(kQualityLevelPreferenceKey, -1), c.level);
        }
    }
}
