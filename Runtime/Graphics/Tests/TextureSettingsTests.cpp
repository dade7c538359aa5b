/*
 * Checks how sampler settings are clamped, turned into device parameters, reapplied on change and
 * read from an older stored form. Most tests change settings and then inspect the SetTextureParams
 * calls kept by the fixture's recording device, so the recorded calls are cleared before a step
 * whose calls are counted or searched. The anisotropy limits and the filtering mode are
 * process-wide, so a test that changes the limits sets them back to 1 and 16 itself. The last test
 * writes a hand-made version 1 object to memory and reads it back as the current type.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"

using Call = RecordingGfxDevice::Call;

class TextureSettingsTest : public TextureTest
{
};

TEST_F(TextureSettingsTest, CheckConsistencyClampsFilterAndWrapsAndLeavesAnisoAndBias)
{
    struct Case
    {
        int32_t filter, wrap, aniso;
        float bias;
        int32_t expectedFilter, expectedWrap;
    };
    // Filter ends up in 0..2 and wrap in 0..3: filter 7 becomes 2 and wrap 5 becomes 3. Anisotropy
    // -1 and 17 and a bias of -100 pass through unchanged, since their limits are not applied at
    // this stage.
    const Case cases[] = {
        {-1, -2, -1, -100.0f, 0, 0}, {0, 0, 0, 0.0f, 0, 0}, {2, 3, 17, 50.0f, 2, 3},
        {3, 4, 16, 1.5f, 2, 3},      {7, 5, 1, -0.5f, 2, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " wrap " << c.wrap);
        GLTextureSettings s;
        s.m_FilterMode = c.filter;
        s.m_WrapU = s.m_WrapV = s.m_WrapW = c.wrap;
        s.m_Aniso = c.aniso;
        s.m_MipBias = c.bias;
        s.CheckConsistency();
        EXPECT_EQ(s.m_FilterMode, c.expectedFilter);
        EXPECT_EQ(s.m_WrapU, c.expectedWrap);
        EXPECT_EQ(s.m_WrapW, c.expectedWrap);
        EXPECT_EQ(s.m_Aniso, c.aniso);
        EXPECT_EQ(s.m_MipBias, c.bias);
    }
}

TEST_F(TextureSettingsTest, ApplySendsTheEffectiveSamplerStateToTheDevice)
{
    struct Case
    {
        const char* what;
        int32_t filter, aniso, wrap, dimension;
        bool mips, npot;
        int32_t npotSupport, minAniso, maxAniso;
        int32_t sentFilter, sentAniso, sentWrap;
    };
    // The sent columns differ from the stored values where a limit or capability steps in.
    // Anisotropy 8 under limits 9..16 is sent as 9, yet 0 is sent as 1 even with a minimum of 9.
    // Filter 2 without mips drops to 1. With npot support at 1, an npot texture of dimension 2 has
    // wrap 0 replaced by 1, while dimension 4 keeps it.
    const Case cases[] = {
        {"aniso -1 rises to the minimum", 1, -1, 0, 2, true, false, 2, 1, 16, 1, 1, 0},
        {"aniso 0 means none", 1, 0, 0, 2, true, false, 2, 9, 16, 1, 1, 0},
        {"aniso 17 is held at the maximum", 1, 17, 0, 2, true, false, 2, 1, 16, 1, 16, 0},
        {"aniso 8 under limits 9..16", 1, 8, 0, 2, true, false, 2, 9, 16, 1, 9, 0},
        {"point filtering takes no aniso", 0, 8, 0, 2, true, false, 2, 1, 16, 0, 1, 0},
        {"trilinear without mips", 2, 1, 0, 2, false, false, 2, 1, 16, 1, 1, 0},
        {"trilinear with mips", 2, 1, 0, 2, true, false, 2, 1, 16, 2, 1, 0},
        {"wrap 5 reads as mirror once, sent as mirror", 1, 1, 5, 2, true, false, 2, 1, 16, 1, 1, 2},
        {"restricted npot 2D clamps", 1, 1, 0, 2, false, true, 1, 1, 16, 1, 1, 1},
        {"restricted npot cube keeps its wrap", 1, 1, 0, 4, false, true, 1, 1, 16, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The device keeps adding to its list, and the check for exactly one call needs it empty.
        m_Device.calls.clear();
        GetGraphicsCaps().m_NPOTSupport = c.npotSupport;
        // Limits and capabilities are global inputs to Apply, so both are set before it runs.
        TextureSettings::SetAnisoLimits(c.minAniso, c.maxAniso);
        GLTextureSettings s;
        s.m_FilterMode = c.filter;
        s.m_Aniso = c.aniso;
        s.m_MipBias = 0.25f;
        s.m_WrapU = s.m_WrapV = s.m_WrapW = c.wrap;
        s.Apply(m_Device, TextureID(77), c.dimension, c.mips, 1, kShadowSamplingNone, c.npot);
        const auto sent = Calls(Call::Kind::SetTextureParams);
        ASSERT_EQ(sent.size(), 1u);
        // The whole parameter record is compared, so a field that Apply passes on wrongly fails
        // the case even if the table has no column for it.
        GfxTextureParams expected;
        expected.dimension = c.dimension;
        expected.filterMode = c.sentFilter;
        expected.wrapU = expected.wrapV = expected.wrapW = c.sentWrap;
        expected.anisotropy = c.sentAniso;
        expected.mipBias = 0.25f;
        expected.hasMipMap = c.mips;
        expected.colorSpace = 1;
        expected.shadowSamplingMode = kShadowSamplingNone;
        EXPECT_EQ(sent[0].texture, TextureID(77));
        EXPECT_TRUE(sent[0].params == expected);
    }
    TextureSettings::SetAnisoLimits(1, 16);
}

TEST_F(TextureSettingsTest, MirrorOnceWithoutDeviceSupportWarnsOncePerApply)
{
    LogCapture capture;
    GLTextureSettings s;
    // Two coordinates ask for the mode, yet a single warning is expected: it is counted per Apply,
    // not per coordinate.
    s.m_WrapU = s.m_WrapV = kTexWrapMirrorOnce;
    s.Apply(m_Device, TextureID(5), kTexDim2D, false, 0, kShadowSamplingNone, false);
    size_t warnings = 0;
    for (const CapturedLogEntry& entry : capture.GetEntries())
        warnings += entry.message.find("Using mirror once texture wrap mode") != core::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
    // The same settings now reach the device unchanged. The fixture resets the capability record
    // after the test.
    GetGraphicsCaps().m_HasMirrorOnceWrap = true;
    m_Device.calls.clear();
    s.Apply(m_Device, TextureID(5), kTexDim2D, false, 0, kShadowSamplingNone, false);
    EXPECT_EQ(Calls(Call::Kind::SetTextureParams)[0].params.wrapU, kTexWrapMirrorOnce);
}

TEST_F(TextureSettingsTest, AnisoLimitsOutsideTheRangeAreKeptWithAnError)
{
    LogCapture capture;
    // Both values lie one step outside 1..16. They are stored as given, and the errors are the
    // only reaction.
    TextureSettings::SetAnisoLimits(0, 17);
    EXPECT_EQ(TextureSettings::GetMinAniso(), 0);
    EXPECT_EQ(TextureSettings::GetMaxAniso(), 17);
    EXPECT_TRUE(capture.HasEntryContaining("gUserMinAniso < 1"));
    EXPECT_TRUE(capture.HasEntryContaining("gUserMaxAniso > 16"));
    TextureSettings::SetAnisoLimits(1, 16);
}

TEST_F(TextureSettingsTest, AnisotropicFilteringModesReachEveryTexture)
{
    // The quality levels' anisotropic-textures setting: 0 off, 1 per texture, 2 forced on.
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
    texture.GetSettingsForEdit().m_Aniso = 1;
    struct Case
    {
        int32_t mode;
        int32_t sentAniso;
    };
    // Mode 2 lifts a stored anisotropy of 1 to 9. The modes after it must bring the sent value
    // back to 1, which shows that the forced value was not written into the texture's settings.
    for (const Case& c : {Case{2, 9}, Case{0, 1}, Case{1, 1}})
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        m_Device.calls.clear();
        Texture::SetAnisotropicFilteringMode(c.mode, false);
        bool found = false;
        for (const Call& call : Calls(Call::Kind::SetTextureParams))
        {
            // The mode reaches textures in general, so the calls are filtered by this texture's ID
            // and at least one must match.
            if (call.texture == texture.GetTextureID())
            {
                EXPECT_EQ(call.params.anisotropy, c.sentAniso);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
    // With a stored 1, mode 0 and mode 1 send the same value. A stored 4 tells them apart: mode 0
    // must still send 1.
    texture.GetSettingsForEdit().m_Aniso = 4;
    m_Device.calls.clear();
    Texture::SetAnisotropicFilteringMode(0, false);
    EXPECT_EQ(Calls(Call::Kind::SetTextureParams).back().params.anisotropy, 1);
}

TEST_F(TextureSettingsTest, SettersReapplyOnlyWhenTheValueChanges)
{
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
    m_Device.calls.clear();
    texture.SetFilterMode(kTexFilterNearest);
    // The repeated value must not add a second call.
    texture.SetFilterMode(kTexFilterNearest);
    EXPECT_EQ(Calls(Call::Kind::SetTextureParams).size(), 1u);
    // Makes V differ from U, so that setting both to repeat changes just one of them. That is
    // enough for a call, and a single one is expected.
    texture.SetWrapModeV(kTexWrapClamp);
    m_Device.calls.clear();
    texture.SetWrapMode(kTexWrapRepeat); // U is already repeat, V is not
    EXPECT_EQ(Calls(Call::Kind::SetTextureParams).size(), 1u);
}

namespace TextureSettingsTestsCpp
{
// The first stored form: one wrap mode for all three coordinates.
struct Version1Settings
{
    int32_t m_FilterMode = 2;
    int32_t m_Aniso = 3;
    float m_MipBias = 0.5f;
    // The values here are distinct from one another, so a field read into the wrong member shows
    // up in the checks.
    int32_t m_WrapMode = 1;
    // Names the current type, so the stored tree looks like an earlier GLTextureSettings and not
    // like an unrelated class.
    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        // The order of these calls is the order of the fields in the stored bytes, and the same
        // function produces the type tree, so the two cannot drift apart.
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};
} // namespace TextureSettingsTestsCpp

TEST_F(TextureSettingsTest, StoredVersion1WrapModeBecomesAllThreeWrapModes)
{
    TextureSettingsTestsCpp::Version1Settings old;
    TypeTree tree;
    ByteBuffer bytes(kMemTempAlloc);
    {
        GenerateTypeTree generate(tree, 0, &old, sizeof(old));
        generate.Transfer(old, "Base");
        StreamedBinaryWrite write(0);
        MemoryCacheWriter sink(bytes);
        write.GetCachedWriter().InitWrite(sink);
        write.Transfer(old, "Base");
        // Has to come before the buffer is used, because its size is passed to the reader below.
        write.GetCachedWriter().CompleteWriting();
    }
    GLTextureSettings settings;
    SafeBinaryRead read;
    CachedReader& reader = read.InitSafeRead(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc);
    MemoryCacheReader source(bytes);
    reader.InitRead(source, 0, bytes.size());
    // The reader follows the stored tree, not the current layout, and this is where the single
    // wrap value is spread over three members.
    read.Transfer(settings, "Base");
    reader.End();
    EXPECT_EQ(settings.m_FilterMode, 2);
    EXPECT_EQ(settings.m_Aniso, 3);
    EXPECT_EQ(settings.m_MipBias, 0.5f);
    EXPECT_EQ(settings.m_WrapU, 1);
    EXPECT_EQ(settings.m_WrapV, 1);
    EXPECT_EQ(settings.m_WrapW, 1);
}
