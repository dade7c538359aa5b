// The GLES device's render state on the real context of the GL stand-in: tables of state
// descriptions against GL's own answers (glGet) after BeforeDrawCall, the canonical state objects,
// the GL calls an unchanged state costs (none, counted through the API table), culling with the
// user back-face flag and the forced cull mode, depth bias, viewport and scissor.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <vector>

namespace GfxDeviceGLESRenderStateTestsLocal
{
int s_StateCalls = 0;
// Boxes are stored flat, four ints (x, y, width, height) to a glViewport call, so two calls leave
// eight entries.
std::vector<int> s_Viewports;
ApiGLESEntryPoints s_StateReal;

// Every GL call a state setter may make, counted while passed on.
void CountStateCalls(ApiGLES& api)
{
    // The copy must be taken before the first entry is replaced, because the lambdas forward
    // through it. Running this twice on one table would save the counting lambdas as the real
    // ones, and they would then call themselves without end.
    s_StateReal = api;
    api.glEnable = [](uint32_t cap) { ++s_StateCalls, s_StateReal.glEnable(cap); };
    api.glDisable = [](uint32_t cap) { ++s_StateCalls, s_StateReal.glDisable(cap); };
    api.glBlendFuncSeparate = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    { ++s_StateCalls, s_StateReal.glBlendFuncSeparate(a, b, c, d); };
    api.glBlendEquationSeparate = [](uint32_t a, uint32_t b) { ++s_StateCalls, s_StateReal.glBlendEquationSeparate(a, b); };
    api.glColorMask = [](uint8_t r, uint8_t g, uint8_t b, uint8_t a) { ++s_StateCalls, s_StateReal.glColorMask(r, g, b, a); };
    api.glDepthFunc = [](uint32_t f) { ++s_StateCalls, s_StateReal.glDepthFunc(f); };
    api.glDepthMask = [](uint8_t m) { ++s_StateCalls, s_StateReal.glDepthMask(m); };
    api.glCullFace = [](uint32_t m) { ++s_StateCalls, s_StateReal.glCullFace(m); };
    api.glFrontFace = [](uint32_t m) { ++s_StateCalls, s_StateReal.glFrontFace(m); };
    api.glPolygonOffset = [](float f, float u) { ++s_StateCalls, s_StateReal.glPolygonOffset(f, u); };
    api.glStencilFuncSeparate = [](uint32_t face, uint32_t f, int32_t r, uint32_t m)
    { ++s_StateCalls, s_StateReal.glStencilFuncSeparate(face, f, r, m); };
    api.glStencilOpSeparate = [](uint32_t face, uint32_t a, uint32_t b, uint32_t c)
    { ++s_StateCalls, s_StateReal.glStencilOpSeparate(face, a, b, c); };
    api.glStencilMask = [](uint32_t m) { ++s_StateCalls, s_StateReal.glStencilMask(m); };
    api.glViewport = [](int32_t x, int32_t y, int32_t w, int32_t h)
    {
        // Counts like the other entries, but also keeps the arguments, since the viewport test has
        // to tell which of two requests reached GL and not just how many calls were made.
        ++s_StateCalls;
        s_Viewports.insert(s_Viewports.end(), {x, y, w, h});
        s_StateReal.glViewport(x, y, w, h);
    };
    api.glScissor = [](int32_t x, int32_t y, int32_t w, int32_t h) { ++s_StateCalls, s_StateReal.glScissor(x, y, w, h); };
}

// Asks GL directly instead of through the device's table, so reading state back does not disturb
// the call count. Use it for single-valued names only: a name such as GL_VIEWPORT writes four ints
// and would overrun the local. On a GL error the result stays 0.
int32_t GetInt(uint32_t name)
{
    int32_t value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The polygon offset values need a float query, as an integer one would round the fraction away:
// 2.25 would come back as 2.
float GetFloat(uint32_t name)
{
    float value = 0;
    glGetFloatv(name, &value);
    return value;
}

// Gives colour and alpha the same factors and operation, which lets the tests compare the RGB and
// alpha queries with one expected value. In the mask, bit 3 is red, bit 2 green, bit 1 blue and
// bit 0 alpha, so 0xA writes red and blue and 0x7 writes everything but red.
RenderTargetBlendDesc Target(uint8_t src, uint8_t dst, uint8_t op, uint8_t mask)
{
    RenderTargetBlendDesc target;
    target.srcBlend = target.srcBlendAlpha = src;
    target.dstBlend = target.dstBlendAlpha = dst;
    target.blendOp = target.blendOpAlpha = op;
    target.writeMask = mask;
    return target;
}

// Gives a test its own device whose API table has been replaced by the counting one. The
// assertions still read the real context, because the counting entries pass their calls on.
class RenderStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        ASSERT_NE(device, nullptr);
        // Installed once the device exists, since it edits that device's own table. Calls made
        // during creation go by uncounted.
        CountStateCalls(device->GetApi());
        // Both counters may still hold what the previous test left, so they are cleared after the
        // table is in place.
        s_StateCalls = 0;
        s_Viewports.clear();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an assertion in SetUp has failed, in which case the
        // device may not have been created. The GLES3 choice is undone either way.
        if (device != nullptr)
            QUARN_DELETE(device, kMemGfxDevice);
        device = nullptr;
        ForgetGLES3Choice();
    }
    GfxDeviceGLES* device = nullptr;
};
} // namespace GfxDeviceGLESRenderStateTestsLocal

using namespace GfxDeviceGLESRenderStateTestsLocal;

TEST_F(RenderStateTest, BlendDescriptionsReachGLAsFactorsEquationsAndMasks)
{
    // The factors and the equation are compared only in rows with blending set; in the other rows
    // they merely complete the initialiser.
    struct Case
    {
        const char* what;
        RenderTargetBlendDesc target;
        bool alphaToMask;
        bool blending;
        uint32_t src, dst, equation;
        uint8_t mask[4]; // as glGet reports red, green, blue, alpha
    };
    const Case cases[] = {
        {"opaque", Target(1, 0, 0, 0xF), false, false, GL_ONE, GL_ZERO, GL_FUNC_ADD, {1, 1, 1, 1}},
        {"alpha blend", Target(5, 10, 0, 0xF), false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, {1, 1, 1, 1}},
        {"reverse subtract", Target(1, 1, 2, 0xF), false, true, GL_ONE, GL_ONE, GL_FUNC_REVERSE_SUBTRACT, {1, 1, 1, 1}},
        {"min, red and blue only", Target(1, 1, 3, 0xA), false, true, GL_ONE, GL_ONE, GL_MIN, {1, 0, 1, 0}},
        {"destination colour, alpha to coverage", Target(2, 0, 0, 0x7), true, true, GL_DST_COLOR, GL_ZERO, GL_FUNC_ADD,
         {0, 1, 1, 1}},
        // No colour written on the first target: the default state, which writes nothing at all.
        {"first mask zero", Target(5, 10, 0, 0x0), false, false, GL_ONE, GL_ZERO, GL_FUNC_ADD, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BlendStateDesc desc;
        desc.renderTargets[0] = c.target;
        // Target 3 writes in each row, so the "first mask zero" row shows that a later target's
        // mask does not save the state from being replaced by the default: target 0 decides.
        desc.renderTargets[3].writeMask = 0xF;
        desc.alphaToMask = c.alphaToMask;
        device->SetBlendState(device->CreateBlendState(desc));
        device->BeforeDrawCall();
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blending ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE), c.alphaToMask ? GL_TRUE : GL_FALSE);
        // While blending is off the factors have no effect, and GL may still hold those of an
        // earlier row, so they are left unchecked.
        if (c.blending)
        {
            EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), static_cast<int32_t>(c.src));
            EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), static_cast<int32_t>(c.dst));
            EXPECT_EQ(GetInt(GL_BLEND_SRC_ALPHA), static_cast<int32_t>(c.src));
            EXPECT_EQ(GetInt(GL_BLEND_DST_ALPHA), static_cast<int32_t>(c.dst));
            EXPECT_EQ(GetInt(GL_BLEND_EQUATION_RGB), static_cast<int32_t>(c.equation));
            EXPECT_EQ(GetInt(GL_BLEND_EQUATION_ALPHA), static_cast<int32_t>(c.equation));
        }
        uint8_t mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(mask[i], c.mask[i]) << "channel " << i;
    }
}

TEST_F(RenderStateTest, EqualDescriptionsShareOneObjectAndAnUnchangedStateCostsNoGLCall)
{
    BlendStateDesc alpha;
    alpha.renderTargets[0] = Target(5, 10, 0, 0xF);
    BlendStateDesc alphaAgain = alpha;
    BlendStateDesc differsInTarget5 = alpha;
    // The change sits in a target the rest of the test does not use. It must still give a separate
    // object, so equality has to cover the later targets too.
    differsInTarget5.renderTargets[5].writeMask = 0x1;
    // Taken before the first creation. The four calls that follow add two objects: one for alpha,
    // shared by three of the calls, and one for the description that differs in target 5.
    const size_t objectsBefore = device->GetStateObjectCount();
    EXPECT_EQ(device->CreateBlendState(alpha), device->CreateBlendState(alphaAgain));
    EXPECT_NE(device->CreateBlendState(alpha), device->CreateBlendState(differsInTarget5));
    // The device's own blend states are counted with the common kinds.
    EXPECT_EQ(device->GetStateObjectCount(), objectsBefore + 2);
    DepthStateDesc depth;
    depth.depthFunc = CompareFunction::Greater;
    EXPECT_EQ(device->CreateDepthState(depth), device->CreateDepthState(depth));
    RasterStateDesc raster;
    raster.cullMode = CullMode::Front;
    EXPECT_EQ(device->CreateRasterState(raster), device->CreateRasterState(raster));
    StencilStateDesc stencil;
    stencil.stencilEnable = true;
    EXPECT_EQ(device->CreateStencilState(stencil), device->CreateStencilState(stencil));

    // Creates the states again on each run, so the second run proves that looking up equal
    // descriptions and setting the objects found is free of GL calls, not just that setting a
    // remembered pointer is.
    auto apply = [&]
    {
        device->SetBlendState(device->CreateBlendState(alpha));
        device->SetDepthState(device->CreateDepthState(depth));
        device->SetRasterState(device->CreateRasterState(raster));
        device->SetStencilState(device->CreateStencilState(stencil), 3);
        device->BeforeDrawCall();
    };
    apply();
    // Guards the zero check below: if the counting entries were not in use, that check would pass
    // without proving anything.
    EXPECT_GT(s_StateCalls, 0);
    s_StateCalls = 0;
    apply();
    EXPECT_EQ(s_StateCalls, 0);

    // Between two blend states only the inputs that differ go to GL.
    BlendStateDesc additive = alpha;
    // Only the destination factor moves, from 10 to 1, for colour and alpha together. Enable,
    // equation and mask stay as they were, and one glBlendFuncSeparate carries both factors, hence
    // the count of one.
    additive.renderTargets[0].dstBlend = additive.renderTargets[0].dstBlendAlpha = 1;
    s_StateCalls = 0;
    // No BeforeDrawCall follows: the setter itself is expected to reach GL.
    device->SetBlendState(device->CreateBlendState(additive));
    EXPECT_EQ(s_StateCalls, 1); // glBlendFuncSeparate
}

TEST_F(RenderStateTest, DepthAndStencilDescriptionsReachGL)
{
    struct DepthCase
    {
        CompareFunction func;
        bool write;
        uint32_t expected;
    };
    // Disabled with writing on is the row to watch. GL writes no depth while GL_DEPTH_TEST is off,
    // so that state has to keep the test enabled and pass everything with GL_ALWAYS; this is why
    // the loop expects the test enabled in each row.
    const DepthCase depthCases[] = {
        {CompareFunction::Less, true, GL_LESS},
        {CompareFunction::GreaterEqual, false, GL_GEQUAL},
        {CompareFunction::Disabled, true, GL_ALWAYS},
        {CompareFunction::Equal, false, GL_EQUAL},
    };
    for (const DepthCase& c : depthCases)
    {
        SCOPED_TRACE(static_cast<int>(c.func));
        DepthStateDesc desc;
        desc.depthFunc = c.func;
        desc.depthWrite = c.write;
        device->SetDepthState(device->CreateDepthState(desc));
        device->BeforeDrawCall();
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(GetInt(GL_DEPTH_FUNC), static_cast<int32_t>(c.expected));
        uint8_t write = 0;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
        EXPECT_EQ(write != 0, c.write);
    }

    StencilStateDesc stencil;
    stencil.stencilEnable = true;
    stencil.readMask = 0x0F;
    stencil.writeMask = 0xF0;
    // After the comparison come the pass, stencil-fail and depth-fail operations in that order: 2,
    // 1, 6 read back as GL_REPLACE, GL_ZERO and GL_INCR_WRAP. The six codes used by the two faces
    // all differ, so a swapped operation or face shows up.
    stencil.front = {CompareFunction::Equal, 2, 1, 6, 0};
    stencil.back = {CompareFunction::NotEqual, 5, 7, 3, 0};
    device->SetStencilState(device->CreateStencilState(stencil), 9);
    device->BeforeDrawCall();
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(GetInt(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    EXPECT_EQ(GetInt(GL_STENCIL_FAIL), GL_ZERO);
    EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR_WRAP);
    EXPECT_EQ(GetInt(GL_STENCIL_BACK_FUNC), GL_NOTEQUAL);
    EXPECT_EQ(GetInt(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_INVERT);
    EXPECT_EQ(GetInt(GL_STENCIL_BACK_FAIL), GL_DECR_WRAP);
    EXPECT_EQ(GetInt(GL_STENCIL_BACK_PASS_DEPTH_FAIL), GL_INCR);
    // The reference is not part of the description. It is passed once to SetStencilState and has
    // to arrive at both faces.
    EXPECT_EQ(GetInt(GL_STENCIL_REF), 9);
    EXPECT_EQ(GetInt(GL_STENCIL_BACK_REF), 9);
    EXPECT_EQ(GetInt(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(GetInt(GL_STENCIL_WRITEMASK), 0xF0);

    // A new reference alone re-applies the same object.
    device->SetStencilState(device->CreateStencilState(stencil), 4);
    // GL takes the reference together with the stencil function, so skipping the call because the
    // state object is unchanged would leave 9 here.
    EXPECT_EQ(GetInt(GL_STENCIL_REF), 4);
}

TEST_F(RenderStateTest, CullingFollowsTheStateTheUserBackFaceFlagAndTheForcedMode)
{
    // CullMode::Unknown in the forced column means that nothing is forced and the state's own mode
    // applies. The face is compared only where culling is on, while the winding is checked in each
    // row: GL_CW normally, GL_CCW with the user flag.
    struct Case
    {
        CullMode cull;
        bool userBackface;
        CullMode forced;
        bool culling;
        uint32_t face;
        uint32_t frontFace;
    };
    const Case cases[] = {
        {CullMode::Off, false, CullMode::Unknown, false, GL_BACK, GL_CW},
        {CullMode::Back, false, CullMode::Unknown, true, GL_BACK, GL_CW},
        {CullMode::Front, false, CullMode::Unknown, true, GL_FRONT, GL_CW},
        {CullMode::Back, true, CullMode::Unknown, true, GL_BACK, GL_CCW},
        {CullMode::Front, true, CullMode::Unknown, true, GL_FRONT, GL_CCW},
        {CullMode::Back, false, CullMode::Off, false, GL_BACK, GL_CW},
        {CullMode::Off, false, CullMode::Front, true, GL_FRONT, GL_CW},
        {CullMode::Front, true, CullMode::Back, true, GL_BACK, GL_CCW},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cull " << static_cast<int>(c.cull) << " user " << c.userBackface
                                        << " forced " << static_cast<int>(c.forced));
        RasterStateDesc desc;
        desc.cullMode = c.cull;
        device->SetUserBackfaceMode(c.userBackface);
        // A forced mode wins in both directions: Back forced to Off stops culling, and Off forced
        // to Front starts it. It leaves the winding alone, which follows the user flag.
        device->SetForceCullMode(c.forced);
        device->SetRasterState(device->CreateRasterState(desc));
        device->BeforeDrawCall();
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) != 0, c.culling);
        if (c.culling)
            EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), static_cast<int32_t>(c.face));
        EXPECT_EQ(GetInt(GL_FRONT_FACE), static_cast<int32_t>(c.frontFace));
        // Also clears the way for the next row. The check after it runs without a draw, so the
        // setter has to update GL at once.
        device->SetForceCullMode(CullMode::Unknown);
        // Lifting the forced mode brings the state's own cull mode back.
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) != 0, c.cull != CullMode::Off);
    }
    // The negative-scale flip turns the winding again.
    device->SetUserBackfaceMode(true);
    // The user flag alone gives GL_CCW, as in the table. The second flip cancels it and the
    // winding returns to GL_CW.
    device->SetNegativeScaleFlip(true);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CW);
}

TEST_F(RenderStateTest, DepthBiasAddsTheGlobalBiasAndTruncatesTheUnits)
{
    RasterStateDesc desc;
    desc.depthBias = 1.0f;
    desc.slopeScaledDepthBias = 2.0f;
    // The units add up to 1.0 + 0.5 = 1.5 and are cut to 1, where rounding would give 2. The slope
    // factor keeps its fraction: 2.0 + 0.25 = 2.25. These values are exact in binary, so plain
    // equality is enough.
    device->SetGlobalDepthBias(0.5f, 0.25f);
    device->SetRasterState(device->CreateRasterState(desc));
    device->BeforeDrawCall();
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_EQ(GetFloat(GL_POLYGON_OFFSET_UNITS), 1.0f);
    EXPECT_EQ(GetFloat(GL_POLYGON_OFFSET_FACTOR), 2.25f);

    // With the global bias back at zero and a default description, the offset enable itself must
    // go off.
    device->SetGlobalDepthBias(0.0f, 0.0f);
    device->SetRasterState(device->CreateRasterState(RasterStateDesc()));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(RenderStateTest, ViewportAndScissorAreRecordedAndIssuedByTheNextDraw)
{
    // A new target makes the framebuffer state pending: requests wait for the draw. Setting the
    // active target again changes nothing, so a render texture comes first.
    RenderSurfaceHandle texture =
        device->CreateColorRenderSurface(device->CreateOwnedTextureID(), 8, 8, 1, 1, -1, kTexDim2D, 0);
    RenderTargetSetup other;
    other.color[0] = texture.object;
    other.colorCount = 1;
    device->SetRenderTargetsImpl(other);
    // This draw settles the state for the texture, so that going back to the back buffer on the
    // next line is a real change and makes the framebuffer state pending again.
    device->BeforeDrawCall();
    device->SetRenderTargetsImpl(device->GetFramebufferState().GetBackBufferSet());
    // Drops the viewports issued while switching targets; from here the list holds just what the
    // two requests cause.
    s_Viewports.clear();
    device->SetViewport(RectInt{4, 6, 20, 10});
    device->SetViewport(RectInt{2, 3, 30, 12});
    EXPECT_TRUE(s_Viewports.empty());
    // The getter answers with the latest request even though GL has not been told yet.
    EXPECT_EQ(device->GetViewport().width, 30);
    device->BeforeDrawCall();
    // Four entries mean one call: the second request replaced the first, and {4, 6, 20, 10} was
    // not sent.
    EXPECT_EQ(s_Viewports, (std::vector<int>{2, 3, 30, 12}));
    int32_t viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{2, 3, 30, 12}));
    s_Viewports.clear();
    // A second draw with nothing newly requested must not issue the viewport again.
    device->BeforeDrawCall();
    EXPECT_TRUE(s_Viewports.empty());

    s_StateCalls = 0;
    // The draws above left no framebuffer change pending, so the scissor goes to GL at once. The
    // first call enables the test and sets the box; the second finds it enabled and sends only its
    // box.
    device->SetScissorRect(RectInt{1, 2, 3, 4});
    device->SetScissorRect(RectInt{1, 2, 5, 6});
    EXPECT_EQ(s_StateCalls, 3); // one enable, two boxes
    EXPECT_TRUE(device->IsScissorEnabled());
    int32_t box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{1, 2, 5, 6}));
    device->DisableScissor();
    s_StateCalls = 0;
    // Scissoring is already off, so a repeated disable has to cost nothing.
    device->DisableScissor();
    EXPECT_EQ(s_StateCalls, 0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    device->ReleaseRenderSurfaceData(texture);
}

TEST_F(RenderStateTest, SurfacesWithoutStorageGetNoColourAndTheDefaultDepthState)
{
    RenderSurfaceGLES colour{};
    colour.colorSurface = 1;
    // This flag marks the surface as one without storage. The device must then override the colour
    // mask and depth state of whatever is set while it is bound.
    colour.flags = kSurfacePlaceholder;
    colour.width = colour.height = 4;
    colour.samples = 1;
    RenderSurfaceGLES depth{};
    depth.flags = kSurfacePlaceholder;
    depth.width = depth.height = 4;
    depth.samples = 1;
    RenderTargetSetup setup{};
    setup.color[0] = &colour;
    setup.colorCount = 1;
    setup.depth = &depth;
    device->GetFramebufferState().SetRenderTarget(setup);

    BlendStateDesc alpha;
    alpha.renderTargets[0] = Target(5, 10, 0, 0xF);
    device->SetBlendState(device->CreateBlendState(alpha));
    // Starts at ones so that a query which wrote nothing would fail the check below instead of
    // passing it.
    uint8_t mask[4] = {1, 1, 1, 1};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0] | mask[1] | mask[2] | mask[3], 0);
    // Only the mask is forced to zero; the rest of the blend state is still applied. That differs
    // from a description whose own first mask is zero, which gets the default state with blending
    // off.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    DepthStateDesc writing;
    writing.depthFunc = CompareFunction::Less;
    writing.depthWrite = true;
    device->SetDepthState(device->CreateDepthState(writing));
    uint8_t write = 1;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    EXPECT_EQ(write, 0);
    // Less with writing was requested, yet GL holds GL_ALWAYS with writes off, so the whole depth
    // state was replaced and not just its write flag.
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_ALWAYS);
    // The setup points at surfaces on this function's stack, so the back buffer goes back in
    // before they leave scope and before TearDown deletes the device.
    device->GetFramebufferState().SetRenderTarget(device->GetFramebufferState().GetBackBufferSet());
}

// Separate targets each take their own factors, the same as the description's of that target, and a
// later state that differs in one target moves that target alone.
TEST_F(RenderStateTest, SeparateTargetsTakeTheirOwnFactors)
{
    // Zero-filled, so unlike the placeholder surfaces these carry no flags and the colour masks
    // and factors are applied as described.
    RenderSurfaceGLES colours[3] = {};
    RenderTargetSetup setup{};
    for (int32_t i = 0; i < 3; ++i)
    {
        colours[i].colorSurface = 1;
        colours[i].width = colours[i].height = 4;
        colours[i].samples = 1;
        setup.color[i] = &colours[i];
    }
    setup.colorCount = 3;
    device->GetFramebufferState().SetRenderTarget(setup);

    BlendStateDesc desc;
    desc.separateMRTBlend = true;
    desc.renderTargets[0] = Target(5, 10, 0, 0xF);
    desc.renderTargets[1] = Target(1, 1, 0, 0xF);
    desc.renderTargets[2] = Target(2, 0, 0, 0xF);
    struct Expected
    {
        uint32_t src, dst;
    };
    // Checks the source factor for colour and alpha against the same expected value, which holds
    // because Target() sets both alike.
    auto expectTargets = [](const Expected (&expected)[3])
    {
        for (uint32_t i = 0; i < 3; ++i)
        {
            int32_t src = 0;
            int32_t dst = 0;
            int32_t srcAlpha = 0;
            // The indexed query is needed here: plain glGetIntegerv reports the blend state of
            // draw buffer 0 alone and would miss a wrong factor on targets 1 and 2.
            glGetIntegeri_v(GL_BLEND_SRC_RGB, i, &src);
            glGetIntegeri_v(GL_BLEND_DST_RGB, i, &dst);
            glGetIntegeri_v(GL_BLEND_SRC_ALPHA, i, &srcAlpha);
            EXPECT_EQ(src, static_cast<int32_t>(expected[i].src)) << "target " << i;
            EXPECT_EQ(dst, static_cast<int32_t>(expected[i].dst)) << "target " << i;
            EXPECT_EQ(srcAlpha, static_cast<int32_t>(expected[i].src)) << "target " << i;
        }
    };
    device->SetBlendState(device->CreateBlendState(desc));
    expectTargets({{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {GL_ONE, GL_ONE}, {GL_DST_COLOR, GL_ZERO}});

    // Only target 2 changes, from factors 2 and 0 to 7 and 8. Targets 0 and 1 are compared again
    // to show that the update did not spill over to them.
    desc.renderTargets[2] = Target(7, 8, 0, 0xF);
    device->SetBlendState(device->CreateBlendState(desc));
    expectTargets({{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {GL_ONE, GL_ONE}, {GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA}});
    // Unbinds the stack surfaces before they leave scope.
    device->GetFramebufferState().SetRenderTarget(device->GetFramebufferState().GetBackBufferSet());
}
