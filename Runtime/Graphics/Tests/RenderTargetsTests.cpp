/*
 * Checks how render targets are chosen, resolved, cleared and fed to the device, by running the
 * real calls against a device that records them. The fixture installs that device and a fixed set
 * of capabilities, and the tests then read back the recorded setups, clears, resolves and
 * immediate draws. The recordings pile up during a test, so most counts are running totals and the
 * order of steps within a test matters. The clear shader, the XR display and the property name
 * resolver are set globally and have to be taken out again. The last test covers a separate path,
 * the packing of shader stage parameters into one shared buffer.
 */
#include "Runtime/Graphics/RenderTargets.h"

#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceNull/NullDynamicVBO.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Tests/SurfaceTestDevice.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/XRDisplay.h"
#include "Runtime/LogSink/LogCapture.h"

#include <cstring>
#include <functional>

namespace RenderTargetsTestsCpp
{

// The clear shader as the quad clear sees it: its pass count and the passes applied.
class RecordingClearShader : public ClearQuadShader
{
public:
    int32_t GetPassCount() const override { return passCount; }
    // Passes are kept in call order, so a test can tell both which pass ran and that no other did.
    void ApplyPass(GfxDevice&, int32_t pass) override { applied.push_back(pass); }
    // Eight passes count as a complete clear shader; the clear test lowers this to seven and
    // expects no quad.
    int32_t passCount = 8;
    std::vector<int32_t> applied;
};

// An XR display with its own left and right halves (right eye only when asked), and an answer for
// the clear's full-target decision.
class HalvesXRDisplay : public XRDisplay
{
public:
    bool DecideFullTargetClear(bool& fullTarget) const override
    {
        // The answer is written even when the display does not decide; the return value is what
        // tells the caller whether it counts.
        fullTarget = claimFull;
        return decides;
    }
    bool MapEyeViewport(int32_t eye, const Rectf& camera, Rectf& out) const override
    {
        EXPECT_EQ(camera, Rectf(0, 0, 1, 1)) << "no camera: the whole target";
        // Refusing an eye leaves out unwritten, and the stereo test then expects that eye's stored
        // viewport to stay as it was.
        if (eye == 1 && !rightEye)
            return false;
        out = eye == 0 ? Rectf(0.0f, 0.1f, 0.5f, 0.8f) : Rectf(0.5f, 0.1f, 0.5f, 0.8f);
        return true;
    }
    bool rightEye = true;
    bool decides = false;
    bool claimFull = false;
};
} // namespace RenderTargetsTestsCpp

using namespace RenderTargetsTestsCpp;

class RenderTargetsTest : public TextureTest
{
protected:
    // The base class sets up first, then its device is replaced by m_Surfaces, and the
    // capabilities are adjusted last so that the tests start from these values.
    void SetUp() override
    {
        TextureTest::SetUp();
        SetGfxDevice(&m_Surfaces);
        RenderTextureCaps& rt = GetGraphicsCaps().m_RenderTextures;
        rt.maxSize = 4096;
        rt.hasMultisampled = true;
        rt.hasNativeDepth = true;
    }
    // The order matters: GraphicsObjectTest::TearDown runs while m_Surfaces is still the current
    // device, and m_Device is back in place before TextureTest::TearDown, so m_Surfaces is no
    // longer current when the fixture is destroyed.
    void TearDown() override
    {
        // The registered shader is a local of the test body and is already gone here, so the
        // global pointer is dropped before anything else runs.
        SetClearQuadShader(nullptr);
        GraphicsObjectTest::TearDown();
        GetGraphicsCaps().Reset();
        SetGfxDevice(&m_Device);
        TextureTest::TearDown();
    }
    // Sets only the size and does not create the texture, so a test can still choose antialiasing,
    // mips or descriptor flags, or leave creation to SetActive.
    RenderTexture& Make(int32_t size = 64)
    {
        RenderTexture& texture = MakeLoose<RenderTexture>();
        texture.SetWidth(size);
        texture.SetHeight(size);
        return texture;
    }
    RenderTexture& MakeCreated(int32_t size = 64)
    {
        RenderTexture& texture = Make(size);
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(texture.Create());
        return texture;
    }
    // Returns the newest recorded setup, or a default one if no targets were ever set. Earlier
    // setups stay in the record, so this has to be read straight after the activation under test.
    RenderTargetSetup LastSetup() const
    {
        const std::vector<RecordingGfxDevice::Call> calls =
            m_Surfaces.CallsOf(RecordingGfxDevice::Call::Kind::SetRenderTargets);
        return calls.empty() ? RenderTargetSetup() : calls.back().targets;
    }
    // Counts the colour resolves since the device was made, so expectations within a test are
    // cumulative: an unchanged number means the last step resolved nothing.
    size_t Resolves() const { return m_Surfaces.CallsOf(RecordingGfxDevice::Call::Kind::ResolveColor).size(); }
    RenderSurfaceBase* BackColor() { return m_Surfaces.GetBackBufferColorSurface().object; }
    RenderSurfaceBase* BackDepth() { return m_Surfaces.GetBackBufferDepthSurface().object; }

    SurfaceDevice m_Surfaces;
};

// Each case makes some targets active; the device must receive these surfaces, actions and mip
// level, and GetActive must find the texture again through the map (index 1 of a single target: the
// owner of the depth surface). Fresh surfaces are pending "don't care" loads.
TEST_F(RenderTargetsTest, SetupsReachTheDeviceAndTheActiveTextureIsFoundAgain)
{
    // What the device and GetActive should report after one case. Unused colour slots are expected
    // to be null.
    struct Expect
    {
        RenderSurfaceBase* color0;
        RenderSurfaceBase* color1;
        RenderSurfaceBase* depth;
        uint32_t colorCount;
        int32_t mipLevel;
        // The actions are compared as plain numbers: 2 is a "don't care" load and 3 a memoryless
        // store.
        uint8_t colorLoad;
        uint8_t colorStore;
        uint8_t depthLoad;
        uint8_t depthStore;
        RenderTexture* active0;
        RenderTexture* active1;
        size_t errors;
        size_t warnings;
    };
    struct Case
    {
        const char* name;
        // Performs the activation and returns the expectation. It is a function so that the work
        // happens inside the loop, once that case's log capture exists.
        std::function<Expect()> run;
    };
    const Case cases[] = {
        {"back buffer",
         [&] {
             RenderTexture::SetActive(nullptr);
             return Expect{BackColor(), nullptr, BackDepth(), 1, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0};
         }},
        {"one texture",
         [&] {
             RenderTexture& t = MakeCreated();
             RenderTexture::SetActive(&t);
             return Expect{t.GetColorSurface().object, nullptr, t.GetDepthSurface().object, 1, 0, 2, 0, 2, 0, &t, &t,
                           0, 0};
         }},
        {"two colour targets and depth",
         [&] {
             RenderTexture& a = MakeCreated();
             RenderTexture& b = MakeCreated();
             RenderSurfaceBase* colors[] = {a.GetColorSurface().object, b.GetColorSurface().object};
             // With two colour targets, index 1 means the second colour surface, so b is expected
             // there although the depth surface belongs to a.
             SetActiveRenderTargets(2, colors, a.GetDepthSurface().object, &a, 0, -1, -1, 0);
             return Expect{colors[0], colors[1], a.GetDepthSurface().object, 2, 0, 2, 0, 2, 0, &a, &b, 0, 0};
         }},
        {"mip 3 of a texture with 2 mips",
         [&] {
             RenderTexture& t = Make();
             t.SetMipMap(true);
             // Two mips are levels 0 and 1, so the request for level 3 has to reach the device as
             // 1.
             t.SetMipCount(2);
             EXPECT_TRUE(t.Create());
             RenderTexture::SetActive(&t, 3);
             return Expect{t.GetColorSurface().object, nullptr, t.GetDepthSurface().object, 1, 1, 2, 0, 2, 0, &t, &t,
                           0, 0};
         }},
        {"creation fails",
         [&] {
             // The texture is not created beforehand, so SetActive has to do it and runs into the
             // failure. One error is logged and the back buffer becomes the target instead.
             m_Surfaces.failDepth = true;
             RenderTexture& t = Make();
             RenderTexture::SetActive(&t);
             // The device is shared by all cases, so the failure is switched off before the next
             // one creates its textures.
             m_Surfaces.failDepth = false;
             return Expect{BackColor(), nullptr, BackDepth(), 1, 0, 0, 0, 0, 0, nullptr, nullptr, 1, 0};
         }},
        {"discard store action with no load",
         [&] {
             RenderTexture& t = MakeCreated();
             RenderSurfaceBase* color = t.GetColorSurface().object;
             // Both actions are set by hand on an ordinary surface. The device receives them once,
             // as 2 and 3 without a warning, and the surface then falls back to load and store.
             color->loadAction = kLoadActionDontCare;
             color->storeAction = kStoreActionMemoryless;
             RenderTexture::SetActive(&t);
             EXPECT_EQ(color->loadAction, kLoadActionLoad) << "pending actions are consumed";
             EXPECT_EQ(color->storeAction, kStoreActionStore);
             return Expect{color, nullptr, t.GetDepthSurface().object, 1, 0, 2, 3, 2, 0, &t, &t, 0, 0};
         }},
        {"memoryless depth",
         [&] {
             RenderTexture& t = MakeCreated();
             RenderSurfaceBase* depth = t.GetDepthSurface().object;
             depth->flags |= kSurfaceMemoryless;
             // A fresh surface is pending "don't care", which already suits a memoryless surface.
             // Asking for a load makes both actions wrong, so the load becomes 2, the store
             // becomes 3, and each correction logs one warning.
             depth->loadAction = kLoadActionLoad;
             RenderTexture::SetActive(&t);
             depth->flags &= ~kSurfaceMemoryless;
             return Expect{t.GetColorSurface().object, nullptr, depth, 1, 0, 2, 0, 2, 3, &t, &t, 0, 2};
         }},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the errors and warnings of earlier cases out of the
        // counts.
        LogCapture capture;
        // Has to run before LastSetup, which reads the setup this call records.
        const Expect e = c.run();
        const RenderTargetSetup s = LastSetup();
        EXPECT_EQ(s.colorCount, e.colorCount) << c.name;
        EXPECT_EQ(s.color[0], e.color0) << c.name;
        EXPECT_EQ(s.color[1], e.color1) << c.name;
        EXPECT_EQ(s.depth, e.depth) << c.name;
        EXPECT_EQ(s.mipLevel, e.mipLevel) << c.name;
        EXPECT_EQ(s.colorLoadAction[0], e.colorLoad) << c.name;
        EXPECT_EQ(s.colorStoreAction[0], e.colorStore) << c.name;
        EXPECT_EQ(s.depthLoadAction, e.depthLoad) << c.name;
        EXPECT_EQ(s.depthStoreAction, e.depthStore) << c.name;
        EXPECT_EQ(RenderTexture::GetActive(0), e.active0) << c.name;
        EXPECT_EQ(RenderTexture::GetActive(1), e.active1) << c.name;
        EXPECT_EQ(CountLogEntriesContaining(capture, "RenderTexture.Create failed"), e.errors) << c.name;
        EXPECT_EQ(CountLogEntriesContaining(capture, "as it is memoryless"), e.warnings) << c.name;
    }
}

// Tests the two helpers directly, without activating a texture: the translation of caller flags,
// then the corrections made while a setup is built.
TEST_F(RenderTargetsTest, CallerFlagsBecomeSetupBitsAndMemorylessColourIsCorrected)
{
    // Caller bit 0 has no setup counterpart; it concerns the viewport, which activation handles
    // itself.
    EXPECT_EQ(MapRenderTargetFlags(0x1), 0u);
    EXPECT_EQ(MapRenderTargetFlags(0x2), 0x8u);
    EXPECT_EQ(MapRenderTargetFlags(0x4), 0x1u);
    EXPECT_EQ(MapRenderTargetFlags(0x8), 0x2u);
    // These two bits keep their positions, while bits 1, 2 and 3 move to 3, 0 and 1.
    EXPECT_EQ(MapRenderTargetFlags(0x10 | 0x20), 0x30u);

    RenderTexture& t = MakeCreated(16);
    RenderSurfaceBase* color = t.GetColorSurface().object;
    color->flags |= kSurfaceMemoryless;
    LogCapture capture;
    // Level 5 is one past the last level of a 16 x 16 texture (16, 8, 4, 2, 1 are levels 0 to 4),
    // so it is clamped to 4. Caller flag 0x4 turns the load into "don't care" before the
    // memoryless check, which leaves only the store to be corrected.
    const RenderTargetSetup s = MakeRenderTargetSetup(1, &color, t.GetDepthSurface().object, 5, -1, -1, 0x4);
    EXPECT_EQ(s.mipLevel, 4) << "16 x 16 has five levels";
    EXPECT_EQ(s.flags, kSetupColorDontLoad);
    EXPECT_EQ(s.colorLoadAction[0], kLoadActionDontCare) << "caller bit 2";
    EXPECT_EQ(s.colorStoreAction[0], kStoreActionMemoryless);
    EXPECT_EQ(CountLogEntriesContaining(capture, "Ignoring color surface store action as it is memoryless"), 1u);
    EXPECT_EQ(CountLogEntriesContaining(capture, "Ignoring color surface load action"), 0u) << "already 2 from bit 2";
    // With a pending load and no caller flag the load warning does appear. The capture is the same
    // one, so a count of 1 also confirms that the first setup logged none.
    color->loadAction = kLoadActionLoad;
    MakeRenderTargetSetup(1, &color, nullptr, 0, -1, -1, 0);
    EXPECT_EQ(CountLogEntriesContaining(capture, "Ignoring color surface load action as it is memoryless"), 1u);
    color->flags &= ~kSurfaceMemoryless;
}

TEST_F(RenderTargetsTest, MultisampledTexturesAreResolvedWhenTheyStopBeingTargets)
{
    RenderTexture& a = Make();
    // The sample count has to be set before Create, which is why this texture comes from Make and
    // not MakeCreated.
    a.SetAntiAliasing(4);
    ASSERT_TRUE(a.Create());
    RenderTexture& b = MakeCreated();

    RenderTexture::SetActive(&a);
    EXPECT_EQ(Resolves(), 0u);
    RenderTexture::SetActive(&b);
    EXPECT_EQ(Resolves(), 1u) << "replaced as target";

    // Going from b back to a adds nothing, because b is not multisampled, and setting a again adds
    // nothing because it remains the target.
    RenderTexture::SetActive(&a);
    RenderTexture::SetActive(&a);
    EXPECT_EQ(Resolves(), 1u) << "kept as target";
    RenderTexture::SetActive(&a, 0, -1, -1, kRTCallerResolveStillBound);
    EXPECT_EQ(Resolves(), 2u) << "kept, with setup bit 3";
    // This replaces a, which would normally bring the total to 3; the flag holds it at 2.
    RenderTexture::SetActive(&b, 0, -1, -1, kRTCallerSkipResolve);
    EXPECT_EQ(Resolves(), 2u) << "setup bit 5";

    RenderTexture& c = Make();
    c.SetAntiAliasing(4);
    // The descriptor is read back, extended and written again so that the size and the four
    // samples set above are kept.
    RenderTextureDescriptor desc = c.GetRenderTextureDesc();
    desc.flags |= kRTFlagNoResolvedColorSurface;
    c.SetRenderTextureDesc(desc);
    ASSERT_TRUE(c.Create());
    // Neither switch may resolve: leaving b does not because it has one sample, and leaving c does
    // not because it has no resolved surface to write to.
    RenderTexture::SetActive(&c);
    RenderTexture::SetActive(&b);
    EXPECT_EQ(Resolves(), 2u) << "flag bit 8";
}

// Activation sets the viewport to the whole target and decides the projection inversion. For a
// texture, the orientation flag is the opposite of that inversion in both coordinate conventions.
TEST_F(RenderTargetsTest, ViewportAndProjectionInversionFollowTheTarget)
{
    RenderTexture& t = MakeCreated(64);
    t.SetMipMap(false);
    RenderTexture::SetActive(&t);
    EXPECT_EQ(m_Surfaces.GetViewport(), (RectInt{0, 0, 64, 64}));
    EXPECT_FALSE(m_Surfaces.GetInvertProjectionMatrix()) << "OpenGL texture rows";
    EXPECT_TRUE(t.GetOrientationFlag());

    GetGraphicsCaps().m_RenderTextures.usesOpenGLTextureCoords = false;
    // The same texture is activated again because the inversion is worked out at activation, not
    // when the capability changes.
    RenderTexture::SetActive(&t);
    EXPECT_TRUE(m_Surfaces.GetInvertProjectionMatrix());
    EXPECT_FALSE(t.GetOrientationFlag());

    // A rectangle that matches no target here, so that it can only survive if activation leaves
    // the viewport alone.
    m_Surfaces.SetViewport(RectInt{1, 2, 3, 4});
    RenderTexture::SetActive(nullptr, 0, -1, -1, kRTCallerKeepViewport);
    EXPECT_EQ(m_Surfaces.GetViewport(), (RectInt{1, 2, 3, 4})) << "caller bit 0";
    EXPECT_FALSE(m_Surfaces.GetInvertProjectionMatrix()) << "never for the back buffer";
}

// Walks through the clear's choices in order: a plain device clear, a device clear limited by a
// scissor, and a quad drawn with the clear shader. The steps share device state, above all the
// half-width viewport set for the second one.
TEST_F(RenderTargetsTest, ClearsUseTheDeviceInsideTheViewportOrTheClearShadersQuad)
{
    RenderTexture& t = MakeCreated(64);
    RenderTexture::SetActive(&t);
    const ColorRGBAf color(0.1f, 0.2f, 0.3f, 0.4f);
    using Kind = RecordingGfxDevice::Call::Kind;

    BlitToCurrentTarget(kGfxClearAll, color, 7, 0.25f);
    ASSERT_EQ(m_Surfaces.CallsOf(Kind::Clear).size(), 1u);
    EXPECT_EQ(m_Surfaces.CallsOf(Kind::Clear)[0].clearDepth, 0.25f);
    EXPECT_EQ(m_Surfaces.CallsOf(Kind::Clear)[0].clearStencil, 7u);
    EXPECT_FALSE(m_Surfaces.IsScissorEnabled()) << "full target: no scissor";

    // Half the target's width, so the clear has to be confined to the viewport. It stays set for
    // the rest of the test and is what later forces the quad path.
    m_Surfaces.SetViewport(RectInt{0, 0, 32, 64});
    BlitToCurrentTarget(kGfxClearColor, color, 0, 1.0f);
    EXPECT_EQ(m_Surfaces.CallsOf(Kind::Clear).size(), 2u);
    EXPECT_FALSE(m_Surfaces.IsScissorEnabled()) << "scissor disabled again";
    // An active scissor of the caller's own has to come back after the clear has used the scissor
    // for the viewport. This is the third and last device clear of the test.
    m_Surfaces.SetScissorRect(RectInt{5, 5, 5, 5});
    BlitToCurrentTarget(kGfxClearColor, color, 0, 1.0f);
    EXPECT_EQ(m_Surfaces.GetScissorRect(), (RectInt{5, 5, 5, 5})) << "scissor restored";
    m_Surfaces.DisableScissor();

    // A device that cannot clear inside a scissor rectangle draws the quad.
    GetGraphicsCaps().m_ClearsInsideScissor = false;
    BlitToCurrentTarget(kGfxClearColor | kGfxClearDepth, color, 0, 0.005f);
    EXPECT_TRUE(m_Surfaces.immediateDraws.empty()) << "no clear shader: nothing";
    RecordingClearShader shader;
    SetClearQuadShader(&shader);
    // One pass short of the eight that are required, so the shader is refused and no pass is
    // applied.
    shader.passCount = 7;
    BlitToCurrentTarget(kGfxClearColor, color, 0, 0.0f);
    EXPECT_TRUE(m_Surfaces.immediateDraws.empty()) << "an incomplete clear shader: nothing";
    shader.passCount = 8;

    // The view and projection differ from each other and from the quad's own matrices, so a matrix
    // left over from the clear would show up in the comparisons below.
    Matrix4x4f view;
    view.SetOrtho(-2.0f, 2.0f, -2.0f, 2.0f, 0.5f, 9.0f);
    Matrix4x4f callerProjection;
    callerProjection.SetOrtho(-3.0f, 3.0f, -1.0f, 1.0f, 0.25f, 20.0f);
    m_Surfaces.SetProjectionMatrix(callerProjection);
    m_Surfaces.SetViewMatrix(view);
    // Read back from the device rather than taken from callerProjection, so the later comparison
    // is against the form the device holds.
    const Matrix4x4f projection = m_Surfaces.GetProjectionMatrix();
    const Matrix4x4f viewProjection = m_Surfaces.GetBuiltinParamMatrix(kShaderMatViewProj);
    BlitToCurrentTarget(kGfxClearColor | kGfxClearDepth, color, 0, 0.005f);
    EXPECT_EQ(m_Surfaces.CallsOf(Kind::Clear).size(), 3u) << "no device clear on the quad path";
    // The list holds every pass since the shader was registered, so this also shows that the
    // refused clear applied none.
    ASSERT_EQ(shader.applied, std::vector<int32_t>{3});
    ASSERT_EQ(m_Surfaces.immediateDraws.size(), 1u);
    const SurfaceDevice::ImmediateDraw& draw = m_Surfaces.immediateDraws[0];
    EXPECT_EQ(draw.type, GfxPrimitiveType::Quads);
    EXPECT_EQ(draw.color, color);
    // Depth 0 maps to z = 1 and depth 1 to z = -100, the range spanned by the near -1 and far 100
    // of the projection below. Here 1 - 101 x 0.005 = 0.495.
    const float z = 1.0f - 101.0f * 0.005f;
    const Vector3f corners[] = {{0, 0, z}, {0, 1, z}, {1, 1, z}, {1, 0, z}};
    ASSERT_EQ(draw.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(draw.vertices[i], corners[i]) << "corner " << i;
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    // The matrices are compared byte by byte, so they have to be exactly equal, not merely close.
    EXPECT_EQ(std::memcmp(&draw.view, &Matrix4x4f::Identity, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(std::memcmp(&draw.projection, &ortho, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(std::memcmp(&m_Surfaces.GetViewMatrix(), &view, sizeof(Matrix4x4f)), 0) << "view restored";
    EXPECT_EQ(std::memcmp(&m_Surfaces.GetProjectionMatrix(), &projection, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(std::memcmp(&m_Surfaces.GetBuiltinParamMatrix(kShaderMatViewProj), &viewProjection, sizeof(Matrix4x4f)), 0)
        << "the view-projection is the caller's, not the quad's projection times the caller's view";

    // A depth of -1 would give 1 + 101 = 102, which is limited to 1.
    BlitToCurrentTarget(kGfxClearColor, color, 0, -1.0f);
    EXPECT_EQ(m_Surfaces.immediateDraws.back().vertices[0].z, 1.0f) << "z at most 1";
}

// Fills the dynamic vertex buffer with one quad and compares its raw bytes, once with upright and
// once with flipped texture rows.
TEST_F(RenderTargetsTest, ScreenQuadChunkHoldsTheRectanglesTextureCoordinates)
{
    struct Case
    {
        bool flipV;
        float vBottom;
        float vTop;
    };
    for (const Case c : {Case{false, 0.0f, 1.0f}, Case{true, 1.0f, 0.0f}})
    {
        ASSERT_TRUE(FillScreenQuad(m_Surfaces, c.flipV, 0.25f, 0.0f, 0.5f, 1.0f));
        // Each row is x, y, z, u, v. The corners cover the unit square at z = 0.1, and u runs from
        // 0.25 to 0.25 + 0.5 = 0.75. Flipping swaps only the two v values.
        const float expected[4][5] = {
            {0, 0, 0.1f, 0.25f, c.vBottom},
            {0, 1, 0.1f, 0.25f, c.vTop},
            {1, 1, 0.1f, 0.75f, c.vTop},
            {1, 0, 0.1f, 0.75f, c.vBottom},
        };
        // The cast relies on the test device handing out a NullDynamicVBO, which keeps the last
        // chunk and its bytes readable.
        const NullDynamicVBO* vbo = static_cast<const NullDynamicVBO*>(m_Surfaces.GetDynamicVBO());
        ASSERT_NE(vbo, nullptr);
        EXPECT_EQ(vbo->GetLastChunk().vertexCount, 4u);
        // Five floats of 4 bytes each. The quad has no indices, so the order of the four vertices
        // alone defines it.
        EXPECT_EQ(vbo->GetLastChunk().vertexStride, 20u);
        EXPECT_EQ(vbo->GetLastChunk().indexCount, 0u);
        EXPECT_EQ(std::memcmp(vbo->GetVertexBytes(), expected, sizeof(expected)), 0) << "flipV " << c.flipV;
        DrawScreenQuad(m_Surfaces, (1u << 0) | (1u << 4));
    }
}

// Single-pass stereo keeps each eye's viewport as data: the display's rectangles scaled by the
// target, rounded half up; nothing without an XR display or outside single-pass modes.
TEST_F(RenderTargetsTest, EyeViewportsAreKeptForSinglePassStereo)
{
    RenderTexture& t = MakeCreated(64);
    // Held by reference, so each later read sees the viewports as the device then has them.
    const StereoSupportExt& stereo = m_Surfaces.GetStereoSupport();
    // A copy taken before the activation, to show that stereo mode alone, without a display,
    // changes nothing.
    const RectInt untouched = stereo.GetStereoViewport(0);
    m_Surfaces.SetStereoRenderMode(kStereoRenderModeInstanced);
    RenderTexture::SetActive(&t);
    EXPECT_EQ(stereo.GetStereoViewport(0), untouched) << "no XR display on this host";

    HalvesXRDisplay display;
    SetXRDisplay(&display);
    struct Case
    {
        int32_t mode;
        bool rightEye;
        RectInt left;
        RectInt right;
    };
    // 64 x 0.1 = 6.4 -> 6, 64 x 0.8 = 51.2 -> 51.
    const RectInt before{1, 2, 3, 4};
    // In the multiview case the display refuses the right eye, so only the left viewport changes.
    // With stereo off, neither does.
    const Case cases[] = {
        {kStereoRenderModeInstanced, true, RectInt{0, 6, 32, 51}, RectInt{32, 6, 32, 51}},
        {kStereoRenderModeMultiview, false, RectInt{0, 6, 32, 51}, before},
        {kStereoRenderModeDoubleWide, true, RectInt{0, 6, 32, 51}, RectInt{32, 6, 32, 51}},
        {kStereoRenderModeOff, true, before, before},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        m_Surfaces.SetStereoRenderMode(c.mode);
        // Both eyes are reset to a rectangle the display never produces, so a value left from the
        // previous case cannot pass for a new result.
        m_Surfaces.SetStereoViewport(0, before, kStereoViewportStoreOnly);
        m_Surfaces.SetStereoViewport(1, before, kStereoViewportStoreOnly);
        display.rightEye = c.rightEye;
        RenderTexture::SetActive(&t);
        EXPECT_EQ(stereo.GetStereoViewport(0), c.left);
        EXPECT_EQ(stereo.GetStereoViewport(1), c.right);
    }

    // Double-wide stereo clears with the quad; a display claiming the decision overrides the viewport.
    using Kind = RecordingGfxDevice::Call::Kind;
    m_Surfaces.SetStereoRenderMode(kStereoRenderModeDoubleWide);
    // Taken as a baseline, since only the difference caused by the next clears matters.
    const size_t clears = m_Surfaces.CallsOf(Kind::Clear).size();
    BlitToCurrentTarget(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 0, 1.0f);
    EXPECT_EQ(m_Surfaces.CallsOf(Kind::Clear).size(), clears) << "no device clear in double-wide mode";
    m_Surfaces.SetStereoRenderMode(kStereoRenderModeOff);
    GetGraphicsCaps().m_ClearsInsideScissor = false;
    // A partial viewport on a device that cannot clear inside a scissor would normally mean the
    // quad. The display's claim of a full target overrides that, so one device clear is expected.
    m_Surfaces.SetViewport(RectInt{0, 0, 32, 32});
    display.decides = true;
    display.claimFull = true;
    BlitToCurrentTarget(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 0, 1.0f);
    EXPECT_EQ(m_Surfaces.CallsOf(Kind::Clear).size(), clears + 1) << "the display's full-target answer";
    // The display is a local of this test and the fixture's TearDown does not unset it, so the
    // global pointer has to be cleared before it goes out of scope.
    SetXRDisplay(nullptr);
}

namespace RenderTargetsTestsCpp
{
// Gives the two names the ids under which the test fills its property sheets, 1 and 3, and -1 for
// anything else.
int32_t PackNameID(const char* name)
{
    if (std::strcmp(name, "_Scale") == 0)
        return 1;
    return std::strcmp(name, "_Color") == 0 ? 3 : -1;
}
} // namespace RenderTargetsTestsCpp

// Each stage with a program gets the values its own PrepareValues writes, one after another in the
// shared buffer after what it held; stages without a program (or without parameters) get nulls.
TEST_F(RenderTargetsTest, StageParametersArePackedPerStageIntoTheSharedBuffer)
{
    // Installed before the parameters are built, because their names have to resolve to the same
    // ids the sheets use.
    SetGfxPropertyNameResolver(&PackNameID);
    GpuProgramParams vertex;
    vertex.AddValueParam("_Scale", 0, 0, 0, 1, -1, -1, nullptr);
    vertex.Finalize();
    GpuProgramParams fragment;
    // The fragment stage draws on both sheets: _Color is set only in the global one and _Scale
    // only in the local one.
    fragment.AddValueParam("_Color", 0, 0, 0, 4, -1, -1, nullptr);
    fragment.AddValueParam("_Scale", 1, 0, 0, 1, -1, -1, nullptr);
    fragment.Finalize();
    ShaderPropertyTestSheet local;
    local.SetFloats(1, {2.0f});
    ShaderPropertyTestSheet global(ShaderPropertySource::Global);
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    global.SetValues(ShaderValueKind::Vector, 3, color, 1);

    GpuProgram vertexProgram;
    GpuProgram fragmentProgram;
    GpuProgram hullProgram;
    StageProgram stages[kShaderStageCount];
    stages[0] = StageProgram{&vertexProgram, &vertex};
    stages[1] = StageProgram{&fragmentProgram, &fragment};
    stages[2] = StageProgram{nullptr, &vertex}; // parameters without a program count as none
    stages[3] = StageProgram{&hullProgram, nullptr};

    dynamic_array<uint8_t> buffer;
    // One byte of earlier content. It must survive, and it makes the first stage start at offset
    // 1, so any padding added for alignment would be noticed.
    buffer.push_back(0xAB);
    GpuProgram* programs[kShaderStageCount];
    const GpuProgramParams* params[kShaderStageCount];
    const uint8_t* values[kShaderStageCount];
    PackStageParameters(buffer, programs, params, values, stages, &local, &global);

    const GpuProgramParams* stageParams[2] = {&vertex, &fragment};
    size_t offset = 1;
    for (int32_t stage = 0; stage < 2; ++stage)
    {
        SCOPED_TRACE(stage);
        // The reference bytes come from the stage's own PrepareValues, run with the same sheets
        // into an empty buffer.
        dynamic_array<uint8_t> alone;
        bool perDraw = false;
        stageParams[stage]->PrepareValues(&local, &global, alone, static_cast<ShaderStage>(stage), nullptr, perDraw);
        EXPECT_EQ(programs[stage], stages[stage].program);
        EXPECT_EQ(params[stage], stageParams[stage]);
        // The pointer is compared with the buffer as it stands after packing, so it has to be
        // valid for the final storage even if the buffer grew between stages. ASSERT stops the
        // test before memcmp could read from a wrong place.
        ASSERT_EQ(values[stage], buffer.data() + offset);
        ASSERT_LE(offset + alone.size(), buffer.size());
        EXPECT_EQ(std::memcmp(values[stage], alone.data(), alone.size()), 0);
        offset += alone.size();
    }
    // The end has to fall exactly after the fragment values: the two stages without usable
    // parameters add no bytes.
    EXPECT_EQ(buffer.size(), offset);
    EXPECT_EQ(buffer[0], 0xAB) << "what the buffer held stays";
    EXPECT_EQ(programs[2], nullptr);
    EXPECT_EQ(params[2], nullptr);
    // A program without parameters is still passed on; only its parameter and value pointers are
    // null.
    EXPECT_EQ(programs[3], &hullProgram);
    EXPECT_EQ(params[3], nullptr);
    for (int32_t stage = 2; stage < kShaderStageCount; ++stage)
        EXPECT_EQ(values[stage], nullptr) << stage;
    // The fixture does not reset the resolver, so the test has to, or later tests would resolve
    // names through PackNameID.
    SetGfxPropertyNameResolver(nullptr);
}
