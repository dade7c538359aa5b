// What the kit writes GI output through, without worker threads: the falloff functions, the update
// manager's properties and worker properties, the atlased system's output update and destruction,
// and the GI system textures of each kind.
#include "Runtime/GI/Enlighten/VOZAManager.h"
#include "Runtime/GI/GIOutputTextures.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

TEST(GIFalloff, WindowedAndInverseFalloffs)
{
    struct Case
    {
        float a, b, expected;
    };
    // The rows fit (1 - (a * b)^2)^2 / a. For a = 1 and b = 0.5 that is 0.75 * 0.75 = 0.5625; for
    // a = 2 and b = 0.5 the product is 1 and the window closes to 0. With b = 0 there is no
    // window, leaving 1 / 4 = 0.25. At a = 0 the result is held at 10000 instead of dividing by
    // zero.
    const Case cases[] = {{0.0f, 1.0f, 10000.0f}, {2.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.5625f}, {4.0f, 0.0f, 0.25f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ComputeWindowedFalloff(c.a, c.b), c.expected) << c.a << ", " << c.b;
    EXPECT_FLOAT_EQ(ComputeInverseFalloff(0.0f).first, 10000.0f);
    // Equals the windowed result for b = 0 above, so the two functions agree where no window
    // applies.
    EXPECT_FLOAT_EQ(ComputeInverseFalloff(4.0f).first, 0.25f);
    EXPECT_FLOAT_EQ(ComputeInverseFalloff(4.0f).second, 1.0f);
}

TEST(GIUpdateManagerProperties, BlockMatchesTheTableForBothFormatsAndModes)
{
    struct Case
    {
        int32_t format, mode, irradiance, solveType;
    };
    // The format alone picks the irradiance value (22 gives 5, 4 gives 6) and the mode goes
    // through unchanged as the solve type. All four pairs are run to show that neither affects the
    // other.
    const Case cases[] = {{22, 0, 5, 0}, {22, 1, 5, 1}, {4, 0, 6, 0}, {4, 1, 6, 1}};
    VOZAThreadGroup group(2);
    for (const Case& c : cases)
    {
        const Enlighten::UpdateManagerProperties properties = MakeUpdateManagerProperties(c.format, c.mode, &group);
        // Reads the block as raw bytes, so the test pins each value to its offset: a field moved
        // or resized fails here even though code using the field names would still compile. The
        // properties must be at least 80 bytes long for this copy.
        uint8_t bytes[80];
        std::memcpy(bytes, &properties, sizeof(bytes));
        auto word = [&](size_t offset) {
            int32_t value;
            std::memcpy(&value, bytes + offset, 4);
            return value;
        };
        // The offsets 40, 48 and 56 lie eight bytes apart, so the layout checked is that of 64-bit
        // pointers.
        auto pointer = [&](size_t offset) {
            void* value;
            std::memcpy(&value, bytes + offset, sizeof(value));
            return value;
        };
        SCOPED_TRACE(testing::Message() << "format " << c.format << " mode " << c.mode);
        EXPECT_EQ(word(0), 0);
        EXPECT_EQ(word(4), 0);
        EXPECT_EQ(word(8), c.irradiance);
        EXPECT_EQ(word(12), 0);
        EXPECT_EQ(word(16), 1);
        EXPECT_EQ(word(20), c.solveType);
        EXPECT_EQ(word(24), 4);
        EXPECT_EQ(word(28), 0);
        EXPECT_EQ(word(32), 0);
        // The block holds the address of the caller's group, so the group has to outlive whatever
        // uses the properties.
        EXPECT_EQ(pointer(40), &group);
        EXPECT_EQ(pointer(48), nullptr);
        EXPECT_EQ(pointer(56), nullptr);
        uint64_t affinity;
        std::memcpy(&affinity, bytes + 64, 8);
        EXPECT_EQ(affinity, ~0ull);
        EXPECT_EQ(word(72), 0);
        EXPECT_EQ(bytes[76], 0);
        EXPECT_EQ(bytes[77], 0);
    }
}

TEST(GIWorkerProperties, RefreshedWhenForcedChangedOrStaleOnly)
{
    // The checks before the first refresh pin the block's defaults. They matter below: revision 1
    // makes the first refresh happen without force, and 0.0625 is then replaced by 0.2.
    Enlighten::UpdateManagerWorkerProperties block;
    EXPECT_EQ(block.m_Revision, 1);
    EXPECT_FLOAT_EQ(block.m_BounceScale, 0.9f);
    EXPECT_FLOAT_EQ(block.m_Reserved16, 0.0625f);
    EXPECT_EQ(block.m_Flags, 0x3c);
    GISettings settings;
    settings.m_BounceScale = 0.75f;
    settings.m_IndirectOutputScale = 2.0f;
    EXPECT_TRUE(RefreshWorkerProperties(block, &settings, false)) << "revision 1 is never pushed";
    EXPECT_EQ(block.m_Revision, 2);
    EXPECT_FLOAT_EQ(block.m_Reserved16, 0.2f);
    EXPECT_FLOAT_EQ(block.m_BounceScale, 0.75f);
    EXPECT_FLOAT_EQ(block.m_IndirectOutputScale, 2.0f);
    EXPECT_FLOAT_EQ(block.m_GIFactor, 1.0f);
    // Same settings, no force and no stale bit: nothing is refreshed, and the result tells the
    // caller so.
    EXPECT_FALSE(RefreshWorkerProperties(block, &settings, false));
    EXPECT_TRUE(RefreshWorkerProperties(block, &settings, true));
    // The stale bit forces a refresh although no setting changed, and the refresh clears it, which
    // brings the flags back to 0x3c.
    block.m_Flags |= Enlighten::kWorkerPropertiesStale;
    EXPECT_TRUE(RefreshWorkerProperties(block, &settings, false));
    EXPECT_EQ(block.m_Flags, 0x3c);
    // Going from 0.75 to the default 1.0 counts as a change, so this refreshes without force.
    EXPECT_TRUE(RefreshWorkerProperties(block, nullptr, false)) << "no settings read as 1.0";
    EXPECT_FLOAT_EQ(block.m_BounceScale, 1.0f);
}

TEST(GIAtlasedSystem, OutputUpdateWithoutOutputLeavesFlagsAndDestructionDropsTwoReferences)
{
    AtlasRecord record;
    // Starts well above the two references that destruction drops, so the count ends at 3 and
    // never reaches zero for this record on the stack.
    record.refCount = 5;
    // Taken before the system is made, so that the comparison at the end covers the system as well
    // as its textures.
    const int64_t liveBlocks = Geo::MemGIAllocator::GetLiveBlockCount();
    Enlighten::InputWorkspace workspace{};
    AtlasedSystem* system = Geo::GeoNew<AtlasedSystem>(Geo::GeoGuid{1, 2}, &workspace, nullptr);
    system->SetAtlasRecord(&record);
    // The updater hands back this very pointer, so the pixels must live as long as the system.
    // Four 32-bit texels taken as 2 x 2 give the row pitch of 2 * 4 = 8 bytes.
    uint32_t pixels[4] = {};
    // The system takes over each wrapper together with its updater; the test frees neither itself,
    // and the block count at the end relies on that.
    for (int32_t kind = 0; kind < 2; ++kind)
        system->SetOutputTexture(kind, QuarnGPUTexture::Create(Geo::GeoNew<QuarnGPUTextureUpdater>(3, 8, pixels)));
    EXPECT_EQ(system->GetOutputTexture(0)->GetTextureUpdater()->GetTextureData(), pixels);
    EXPECT_EQ(system->GetOutputTexture(0)->GetTextureUpdater()->GetRowPitch(), 8);
    EXPECT_TRUE(system->GetOutputTexture(0)->GetTextureUpdater()->IsTextureFormat(3));
    EXPECT_FALSE(system->GetOutputTexture(0)->GetTextureUpdater()->IsTextureFormat(11));
    EXPECT_EQ(system->UpdateOutput(), 0);
    // With no output produced, no atlas texture may be marked dirty.
    for (int32_t i = 0; i < kAtlasTextureCount; ++i)
        EXPECT_FALSE(record.dirty[i].load()) << i;
    Geo::GeoDelete(system);
    EXPECT_EQ(record.refCount.load(), 3);
    EXPECT_EQ(Geo::MemGIAllocator::GetLiveBlockCount(), liveBlocks) << "both wrappers and their updaters freed";
}

class GISystemTextureTest : public TextureTest
{
};

TEST_F(GISystemTextureTest, KindsGiveTheirNameFormatAndSampling)
{
    struct Case
    {
        int32_t kind;
        bool sharedExponent; // the device samples graphics format 73
        const char* name;
        int32_t format;
        int32_t encoding;
        int32_t colorSpace;
        int32_t filter;
    };
    // Kind 3 appears twice because the device decides its format: 22 when shared exponent can be
    // sampled, otherwise 4 with lightmap encoding 9. The other kinds keep a fixed format. Both
    // albedo kinds have colour space 1, and irradiance and directionality are the ones filtered
    // bilinearly.
    const Case cases[] = {
        {1, true, "Quarn GI (64x32) Albedo", 4, 0, 1, kTexFilterNearest},
        {2, true, "Quarn GI (64x32) Emissive fp16", 17, 0, 0, kTexFilterNearest},
        {3, true, "Quarn GI (64x32) Irradiance RGB9e5", 22, 0, 0, kTexFilterBilinear},
        {3, false, "Quarn GI (64x32) Irradiance RGBM", 4, 9, 0, kTexFilterBilinear},
        {4, true, "Quarn GI (64x32) Realtime Directionality", 4, 0, 0, kTexFilterBilinear},
        {9, true, "Quarn GI (64x32) Baked Albedo", 5, 0, 1, kTexFilterNearest},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set for every row, so the answer left by the row before cannot carry over.
        GetGraphicsCaps().m_FormatUsages[73] = c.sharedExponent ? ~0u : 0u;
        Texture2D* texture = BuildSystemTexture(64, 32, c.kind, nullptr);
        ASSERT_NE(texture, nullptr);
        Keep(texture);
        EXPECT_STREQ(texture->GetName(), c.name);
        EXPECT_EQ(texture->GetTextureFormat(), c.format);
        EXPECT_EQ(texture->GetLightmapFormat(), c.encoding);
        EXPECT_EQ(texture->GetColorSpace(), c.colorSpace);
        EXPECT_EQ(texture->GetFilterMode(), c.filter);
        EXPECT_EQ(texture->GetWrapModeU(), kTexWrapClamp);
        EXPECT_EQ(texture->GetWrapModeV(), kTexWrapClamp);
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        const SharedTextureData* data = texture->GetTextureData();
        ASSERT_NE(data, nullptr);
        // A new texture has to start out black and not with leftover memory. ASSERT stops at the
        // first bad byte instead of reporting thousands.
        for (size_t i = 0; i < data->GetDataSize(); ++i)
            ASSERT_EQ(data->GetData()[i], 0) << i;
    }
    // Starts after the loop, so the single entry expected below comes from the unknown kind.
    LogCapture log;
    // Kind 8 has no case of its own: it logs an error but still yields a usable texture, named as
    // charting and not point filtered.
    Texture2D* unknown = BuildSystemTexture(8, 8, 8, nullptr);
    ASSERT_NE(unknown, nullptr);
    Keep(unknown);
    ASSERT_EQ(log.GetEntries().size(), 1u);
    EXPECT_STREQ(log.GetEntries()[0].message.c_str(), "Explicitly handle all the GI texture types in BuildSystemTexture.");
    EXPECT_STREQ(unknown->GetName(), "Quarn GI (8x8) Charting");
    EXPECT_NE(unknown->GetFilterMode(), kTexFilterNearest);
    // A size of zero gives no texture, even for a kind that is otherwise valid.
    EXPECT_EQ(BuildSystemTexture(0, 0, 1, nullptr), nullptr);
}

TEST_F(GISystemTextureTest, GITextureFormatFollowsTheDeviceCapabilities)
{
    GetGraphicsCaps().m_FormatUsages[73] = 0;
    UpdateGITextureFormatFromCaps();
    EXPECT_EQ(GetGITextureFormat(), 4);
    EXPECT_FALSE(IsHDROutput());
    GetGraphicsCaps().m_FormatUsages[73] = ~0u;
    // The capabilities are changed first and then taken over by this call, so the order matters.
    // Ending on the supported case leaves the shared format at 22, the value GIRuntimeTest also
    // sets.
    UpdateGITextureFormatFromCaps();
    EXPECT_EQ(GetGITextureFormat(), 22);
    EXPECT_TRUE(IsHDROutput());
}
