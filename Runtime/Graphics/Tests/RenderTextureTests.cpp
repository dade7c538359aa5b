#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Tests/SurfaceTestDevice.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <cstring>
#include <set>

namespace RenderTextureTestsCpp
{

void SetAllUsages(GraphicsCaps& caps, int32_t format, uint32_t usages)
{
    caps.m_FormatUsages[format] = usages;
}
} // namespace RenderTextureTestsCpp

using namespace RenderTextureTestsCpp;

class RenderTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        SetGfxDevice(&m_Surfaces);
        RenderTextureCaps& rt = GetGraphicsCaps().m_RenderTextures;
        rt.maxSize = 4096;
        rt.has3DTextures = rt.has3DRenderTextures = rt.has2DArrayTextures = rt.hasCubeArrayTextures = true;
        rt.hasNativeDepth = rt.hasNativeShadowMap = rt.hasDepthCubeTextures = true;
        rt.hasMultisampled = true;
    }
    void TearDown() override
    {
        GraphicsObjectTest::TearDown();
        GetGraphicsCaps().Reset();
        SetGfxDevice(&m_Device);
        TextureTest::TearDown();
    }
    RenderTexture& Make() { return MakeLoose<RenderTexture>(); }
    // A device whose only renderable colour formats are those given (depth formats stay renderable).
    void RenderOnly(std::initializer_list<int32_t> formats)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        for (int32_t f = 1; f < kGraphicsFormatCount; ++f)
            if (!IsDepthFormat(f))
                caps.m_FormatUsages[f] &= ~((1u << kFormatUsageRender) | (1u << kFormatUsageBlend));
        for (int32_t f : formats)
            caps.m_FormatUsages[f] = ~0u;
    }

    SurfaceDevice m_Surfaces;
};

TEST_F(RenderTextureTest, DescriptorIsTwelveWordsInScriptOrderWithItsDefaults)
{
    const RenderTextureDescriptor desc;
    int32_t words[12];
    static_assert(sizeof(words) == sizeof(desc));
    std::memcpy(words, &desc, sizeof(desc));
    const int32_t expected[12] = {256, 256, 1, 1, -1, 8, 2, 2, 2, 0, 0x82, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(words[i], expected[i]) << "word " << i;
    // The script's bytes go in and come back unchanged.
    RenderTexture& texture = Make();
    RenderTextureDescriptor fromScript;
    fromScript.width = 64;
    fromScript.height = 32;
    fromScript.antiAliasing = 4;
    fromScript.colorFormat = 48;
    fromScript.depthFormat = kRTDepth16;
    fromScript.flags = kRTFlagMipMap | kRTFlagAllowVerticalFlip | kRTFlagCreatedFromScript;
    texture.SetRenderTextureDescFromScript(fromScript);
    EXPECT_EQ(0, std::memcmp(&texture.GetRenderTextureDesc(), &fromScript, sizeof(fromScript)));
}

TEST_F(RenderTextureTest, InvalidDescriptorsAreRefusedWithTheirMessageAndMakeNoSurface)
{
    struct Case
    {
        const char* what;
        void (*change)(RenderTextureDescriptor&);
        const char* message;
    };
    const Case cases[] = {
        {"width 0", [](RenderTextureDescriptor& d) { d.width = 0; }, "width & height must be larger than 0"},
        {"negative height", [](RenderTextureDescriptor& d) { d.height = -5; }, "width & height must be larger than 0"},
        {"depth format 3", [](RenderTextureDescriptor& d) { d.depthFormat = 3; }, "invalid depth format 3"},
        {"dimension 7", [](RenderTextureDescriptor& d) { d.dimension = 7; }, "unsupported dimension 7"},
        {"anti-aliasing 3", [](RenderTextureDescriptor& d) { d.antiAliasing = 3; }, "antiAliasing must be 1, 2, 4"},
        {"mip count 0 with mips", [](RenderTextureDescriptor& d) { d.mipCount = 0, d.flags |= kRTFlagMipMap; },
         "mipCount 0"},
        {"cube not square", [](RenderTextureDescriptor& d) { d.dimension = kTexDimCube, d.height = 128; },
         "cube maps must be power of two"},
        {"too large, not powers of two", [](RenderTextureDescriptor& d) { d.width = 5000, d.height = 3000; },
         "requested size is too large."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderTextureDescriptor desc;
        c.change(desc);
        LogCapture capture;
        EXPECT_FALSE(RenderTexture::ValidateDescriptor(desc, GetGraphicsCaps()));
        EXPECT_EQ(CountLogEntriesContaining(capture, c.message), 1u);
        EXPECT_EQ(capture.GetEntries().size(), 1u);
    }
    // Through the object: the descriptor's own bytes, then Create.
    RenderTexture& texture = Make();
    RenderTextureDescriptor desc;
    desc.depthFormat = 3;
    std::memcpy(const_cast<RenderTextureDescriptor*>(&texture.GetRenderTextureDesc()), &desc, sizeof(desc));
    LogCapture capture;
    EXPECT_FALSE(texture.Create());
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_TRUE(m_Surfaces.live.empty());
}

TEST_F(RenderTextureTest, OversizedPowerOfTwoSizesAreHalvedTogetherSilently)
{
    RenderTextureDescriptor desc;
    desc.width = 8192;
    desc.height = 2048;
    LogCapture capture;
    EXPECT_TRUE(RenderTexture::ValidateDescriptor(desc, GetGraphicsCaps()));
    EXPECT_EQ(desc.width, 4096);
    EXPECT_EQ(desc.height, 1024);
    EXPECT_TRUE(capture.GetEntries().empty());
}

TEST_F(RenderTextureTest, CreateReleaseAndCreateAgainWithANewSize)
{
    RenderTexture& texture = Make();
    texture.SetWidth(128);
    texture.SetHeight(64);
    const size_t before = m_Surfaces.live.size();
    ASSERT_TRUE(texture.Create());
    EXPECT_TRUE(texture.IsCreated());
    ASSERT_TRUE(texture.GetColorSurface().IsValid());
    ASSERT_TRUE(texture.GetDepthSurface().IsValid());
    EXPECT_EQ(texture.GetColorSurface().object->width, 128);
    EXPECT_EQ(texture.GetColorSurface().object->textureID.m_ID, texture.GetTextureID().m_ID);
    EXPECT_EQ(RenderTextureMap::Query(texture.GetColorSurface().object), &texture);
    EXPECT_EQ(RenderTextureMap::Query(texture.GetDepthSurface().object), &texture);
    EXPECT_EQ(Texture::FindTextureByID(texture.GetTextureID()), &texture);
    EXPECT_EQ(m_Surfaces.GetStats().renderTextureBytes, static_cast<int64_t>(128 * 64 * 4 + 128 * 64 * 4));
    EXPECT_EQ(m_Surfaces.live.size(), before + 2);
    EXPECT_EQ(m_Surfaces.colorFormats.back(), 8u);
    const RenderSurfaceBase* first = texture.GetColorSurface().object;

    texture.Release();
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_EQ(m_Surfaces.live.size(), before);
    EXPECT_EQ(RenderTextureMap::Query(first), nullptr);
    EXPECT_EQ(m_Surfaces.GetStats().renderTextureBytes, 0);

    texture.SetWidth(256);
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(texture.GetColorSurface().object->width, 256);
    EXPECT_EQ(m_Surfaces.live.size(), before + 2);
    texture.Release();
    EXPECT_EQ(m_Surfaces.live.size(), before);
}

TEST_F(RenderTextureTest, SettersAreRefusedWhileCreatedAndTakeEffectAfterRelease)
{
    struct Case
    {
        const char* what;
        void (*set)(RenderTexture&);
        bool (*changed)(const RenderTexture&);
        const char* refusal;
    };
    const Case cases[] = {
        {"width", [](RenderTexture& t) { t.SetWidth(32); }, [](const RenderTexture& t) { return t.GetWidth() == 32; },
         "Setting width of already created"},
        {"height", [](RenderTexture& t) { t.SetHeight(32); }, [](const RenderTexture& t) { return t.GetHeight() == 32; },
         "Setting height of already created"},
        {"anti-aliasing", [](RenderTexture& t) { t.SetAntiAliasing(2); },
         [](const RenderTexture& t) { return t.GetAntiAliasing() == 2; }, "Setting anti-aliasing of already created"},
        {"colour format", [](RenderTexture& t) { t.SetColorFormat(48); },
         [](const RenderTexture& t) { return t.GetColorFormat() == 48; }, "Setting color format of already created"},
        {"depth format", [](RenderTexture& t) { t.SetDepthFormat(kRTDepthNone); },
         [](const RenderTexture& t) { return t.GetDepthFormat() == kRTDepthNone; },
         "Setting depth format of already created"},
        {"mipmaps", [](RenderTexture& t) { t.SetMipMap(true); }, [](const RenderTexture& t) { return t.GetMipMap(); },
         "Setting mipmap mode of already created"},
        {"dimension", [](RenderTexture& t) { t.SetDimension(kTexDim2DArray); },
         [](const RenderTexture& t) { return t.GetDimension() == kTexDim2DArray; },
         "Setting dimension of already created"},
        {"descriptor",
         [](RenderTexture& t) {
             RenderTextureDescriptor d = t.GetRenderTextureDesc();
             d.width = 16;
             t.SetRenderTextureDesc(d);
         },
         [](const RenderTexture& t) { return t.GetWidth() == 16; }, "Setting render texture desc of already created"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderTexture& texture = Make();
        texture.SetWidth(64);
        texture.SetHeight(64);
        ASSERT_TRUE(texture.Create());
        {
            LogCapture capture;
            c.set(texture);
            EXPECT_FALSE(c.changed(texture));
            EXPECT_EQ(CountLogEntriesContaining(capture, c.refusal), 1u);
            EXPECT_EQ(capture.GetEntries().size(), 1u);
        }
        texture.Release();
        LogCapture capture;
        c.set(texture);
        EXPECT_TRUE(c.changed(texture));
        EXPECT_TRUE(capture.GetEntries().empty());
    }
}

TEST_F(RenderTextureTest, SRGBSwitchConvertsTheFormatEvenWhenRefusedAndMipCountZeroMeansFullChain)
{
    RenderTexture& texture = Make();
    ASSERT_TRUE(texture.Create());
    LogCapture capture;
    texture.SetSRGBReadWrite(true);
    EXPECT_EQ(CountLogEntriesContaining(capture, "Setting sRGB mode of already created"), 1u);
    EXPECT_EQ(texture.GetColorFormat(), GetSRGBFormat(8));
    EXPECT_EQ(texture.GetRenderTextureDesc().flags & kRTFlagSRGB, 0u);
    texture.Release();
    texture.SetMipCount(0);
    EXPECT_EQ(texture.GetRenderTextureDesc().mipCount, -1);
}

TEST_F(RenderTextureTest, UnsupportedColourFormatFallsBackWithOneWarning)
{
    // 48 (RGBA16 float) unrenderable; the device renders RGBA8 and the layout-equal RGBA16 UNorm-less set.
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t wanted = 48;
    caps.m_FormatUsages[wanted] &= ~(1u << kFormatUsageRender);
    const int32_t compatible = caps.GetCompatibleFormat(wanted, kFormatUsageRender);
    ASSERT_NE(compatible, wanted);
    ASSERT_NE(compatible, kGraphicsFormatNone);
    RenderTexture& texture = Make();
    texture.SetColorFormat(wanted);
    LogCapture capture;
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(CountLogEntriesContaining(capture, "is not supported on this platform, using"), 1u);
    EXPECT_EQ(m_Surfaces.colorFormats.back(), static_cast<uint32_t>(compatible));
}

TEST_F(RenderTextureTest, NoRenderableFallbackFailsWithNoPartialSurfaces)
{
    RenderOnly({});
    RenderTexture& texture = Make();
    LogCapture capture;
    EXPECT_FALSE(texture.Create());
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_TRUE(m_Surfaces.live.empty());
    EXPECT_GE(CountLogEntriesContaining(capture, "doesn't have a compatible format"), 1u);
}

TEST_F(RenderTextureTest, AFailedDepthSurfaceLeavesNoColourSurfaceBehind)
{
    m_Surfaces.failDepth = true;
    RenderTexture& texture = Make();
    LogCapture capture;
    EXPECT_FALSE(texture.Create());
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_TRUE(m_Surfaces.live.empty());
    EXPECT_EQ(RenderTextureMap::Size(), 0u);
    EXPECT_EQ(CountLogEntriesContaining(capture, "RenderTexture.Create failed"), 1u);
}

TEST_F(RenderTextureTest, AntiAliasingIsReducedToWhatTheFormatsAcceptOnlyWithADepthBuffer)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.m_RenderTextures.hasMultisampledBinding = true;
    for (int32_t f : {8, 90, 92, 94})
        caps.m_FormatUsages[f] &= ~(1u << kFormatUsageMultisample8x);
    struct Case
    {
        int32_t depth;
        uint8_t samples;
    };
    for (const Case c : {Case{kRTDepth24, 4}, Case{kRTDepthNone, 8}})
    {
        RenderTexture& texture = Make();
        texture.SetAntiAliasing(8);
        texture.SetDepthFormat(c.depth);
        ASSERT_TRUE(texture.Create());
        EXPECT_EQ(texture.GetColorSurface().object->samples, c.samples) << "depth " << c.depth;
        texture.Release();
    }
}

TEST_F(RenderTextureTest, MultisampledWithoutBindingGetsAResolvedSurfaceHoldingTheTextureID)
{
    RenderTexture& texture = Make();
    texture.SetAntiAliasing(4);
    ASSERT_TRUE(texture.Create());
    ASSERT_TRUE(texture.GetResolvedSurface().IsValid());
    EXPECT_EQ(texture.GetResolvedSurface().object->textureID.m_ID, texture.GetTextureID().m_ID);
    EXPECT_EQ(texture.GetColorSurface().object->textureID.m_ID, 0u);
    // Colour and depth at 4 samples, plus the resolved copy.
    EXPECT_EQ(texture.GetMemorySize(), static_cast<size_t>((256 * 256 * 4 + 256 * 256 * 4) * 4 + 256 * 256 * 4));
    texture.ResolveAA();
    EXPECT_EQ(Calls(RecordingGfxDevice::Call::Kind::ResolveColor).size(), 0u); // recorded on the surface device
    EXPECT_EQ(m_Surfaces.CallsOf(RecordingGfxDevice::Call::Kind::ResolveColor).size(), 1u);
}

TEST_F(RenderTextureTest, DepthFormatWithoutDepthBufferWarnsAndGets16Bits)
{
    RenderTexture& texture = Make();
    texture.SetColorFormat(kRTFormatDepthAuto);
    texture.SetDepthFormat(kRTDepthNone);
    LogCapture capture;
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(CountLogEntriesContaining(capture, "Changing to a 16 bit depth buffer."), 1u);
    EXPECT_EQ(texture.GetDepthFormat(), kRTDepth16);
    EXPECT_EQ(texture.GetDepthSurface().object->textureID.m_ID, texture.GetTextureID().m_ID);
    texture.Release();
    texture.SetDimension(kTexDim3D);
    capture.Clear();
    EXPECT_FALSE(texture.Create());
    EXPECT_EQ(CountLogEntriesContaining(capture, "3D textures with depth are not supported."), 1u);
}

TEST_F(RenderTextureTest, GenerateMipsNamesWhatIsMissing)
{
    RenderTexture& texture = Make();
    LogCapture capture;
    texture.GenerateMips();
    EXPECT_EQ(CountLogEntriesContaining(capture, "is not rendered into yet"), 1u);
    texture.SetMipMap(true);
    ASSERT_TRUE(texture.Create());
    texture.GenerateMips();
    EXPECT_EQ(CountLogEntriesContaining(capture, "RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated "
                                       "automatically"),
              1u);
    EXPECT_EQ(texture.GetMipmapCount(), 9);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureWarnsAndLeavesTheBackBufferActive)
{
    RenderTexture& texture = Make();
    ASSERT_TRUE(texture.Create());
    RenderTargetSetup setup;
    setup.color[0] = texture.GetColorSurface().object;
    setup.colorCount = 1;
    setup.depth = texture.GetDepthSurface().object;
    m_Surfaces.SetRenderTargets(setup);
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    LogCapture capture;
    texture.Release();
    EXPECT_EQ(CountLogEntriesContaining(capture, "Releasing render texture that is set to be RenderTexture.active!"), 1u);
    EXPECT_EQ(m_Surfaces.destroyedWhileBound, 0);
    EXPECT_EQ(m_Surfaces.GetActiveRenderColorSurface(0).object, m_Surfaces.GetBackBufferColorSurface().object);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST_F(RenderTextureTest, GrabClipsToTheTexture)
{
    RenderTexture& texture = Make();
    texture.SetWidth(64);
    texture.SetHeight(32);
    int32_t x = -10, y = 5, w = 100, h = 100;
    texture.ClampRect(x, y, w, h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    texture.GrabFromCurrentTarget(0, 0, 16, 16);
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_EQ(m_Surfaces.GetStats().grabs, 1u);
}

TEST_F(RenderTextureTest, StoredFormRoundTripsThroughEveryBackend)
{
    RenderTexture& source = Make();
    RenderTextureDescriptor desc;
    desc.width = 320;
    desc.height = 200;
    desc.antiAliasing = 2;
    desc.mipCount = 5;
    desc.colorFormat = 48;
    desc.depthFormat = kRTDepth16;
    desc.dimension = kTexDim2DArray;
    desc.volumeDepth = 3;
    desc.flags = kRTFlagMipMap | kRTFlagBindMS | kRTFlagNoCompatibleFormat | kRTFlagAllowVerticalFlip;
    source.SetRenderTextureDesc(desc);
    source.SetFilterMode(kTexFilterTrilinear);
    const auto expectSame = [&](const RenderTexture& read) {
        const RenderTextureDescriptor& r = read.GetRenderTextureDesc();
        EXPECT_EQ(r.width, 320);
        EXPECT_EQ(r.height, 200);
        EXPECT_EQ(r.antiAliasing, 2);
        EXPECT_EQ(r.mipCount, 5);
        EXPECT_EQ(r.colorFormat, 48);
        EXPECT_EQ(r.depthFormat, kRTDepth16);
        EXPECT_EQ(r.dimension, kTexDim2DArray);
        EXPECT_EQ(r.volumeDepth, 3);
        EXPECT_EQ(r.flags & ~kRTFlagAutoGenerateMips, desc.flags);
        EXPECT_EQ(read.GetFilterMode(), kTexFilterTrilinear);
    };
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    {
        RenderTexture& read = Make();
        EXPECT_EQ(ReadObject(read, bytes), bytes.size());
        expectSame(read);
    }
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    EXPECT_EQ(tree.GetData().m_Nodes[0].m_Version, 3);
    {
        RenderTexture& read = Make();
        EXPECT_EQ(SafeReadObject(read, tree, bytes), bytes.size());
        expectSame(read);
    }
    {
        // The reference pass visits no descriptor field and changes nothing.
        RemapPPtrTransfer remap(0, true);
        source.TransferRemapPPtr(remap);
        expectSame(source);
    }
}

TEST_F(RenderTextureTest, VersionOneDataConvertsTheRenderTextureFormat)
{
    RenderTexture& source = Make();
    source.SetColorFormat(0); // stored as render-texture format 0 (ARGB32)
    RenderTextureDescriptor d = source.GetRenderTextureDesc();
    d.flags |= kRTFlagSRGB;
    const_cast<RenderTextureDescriptor&>(source.GetRenderTextureDesc()) = d;
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    tree.GetData().m_Nodes[0].m_Version = 1;
    RenderTexture& read = Make();
    SafeReadObject(read, tree, bytes);
    // Gamma colour space here: the converted format ends as its linear variant.
    EXPECT_EQ(read.GetColorFormat(), GetLinearFormat(GetGraphicsCaps().GetRenderTextureGraphicsFormat(0, true)));
    EXPECT_NE(read.GetColorFormat(), kGraphicsFormatNone);
}
