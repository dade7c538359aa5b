// The framebuffer objects and the lazy framebuffer state on a real context, with the calls that
// matter counted on their way to GL: the cache per attachment set and its deletion when a texture
// goes, the deferred bind, viewport and scissor, load actions turned into invalidations or clears,
// end-of-frame discards, two contexts of one share group, and destroying the active target.
#include "Runtime/GfxDeviceGLES/FrameBufferGLES.h"

#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace FrameBufferGLESTestsLocal
{
// Runs the framebuffer state and its per-context table on a real context, then checks both which
// calls reached GL and what GL holds afterwards. SetUp probes the capabilities, registers the
// context, builds a back buffer and last swaps five ApiGLES pointers for wrappers that count into
// s_Counts and forward. Tests make surfaces with RenderTexture, pack them with Setup and drive
// state(), resetting the counts where earlier work must not show. The counts and saved pointers
// are shared by the tests, so each SetUp installs them again. TearDown destroys surfaces while the
// table and the api still exist.
struct Counts
{
    int binds = 0;
    int viewports = 0;
    int scissors = 0;
    int clears = 0;
    // Holds only the latest mask, so where two clears happen a test sees the second one's mask.
    uint32_t lastClearMask = 0;
    // One inner list for each call, so the number of invalidations and the attachments of each can
    // be checked separately.
    std::vector<std::vector<uint32_t>> invalidations;
};
// At namespace scope because the wrappers are plain function pointers: their lambdas can't
// capture, so they reach only static data.
Counts s_Counts;
void (*s_RealBind)(uint32_t, uint32_t) = nullptr;
void (*s_RealViewport)(int32_t, int32_t, int32_t, int32_t) = nullptr;
void (*s_RealScissor)(int32_t, int32_t, int32_t, int32_t) = nullptr;
void (*s_RealClear)(uint32_t) = nullptr;
void (*s_RealInvalidate)(uint32_t, int32_t, const uint32_t*) = nullptr;

// Expects an api whose pointers are not wrapped yet. A second call on the same api would save a
// wrapper as the real function, and that wrapper would then call itself without end.
void InstallCounters(ApiGLES& api)
{
    s_Counts = Counts{};
    s_RealBind = api.glBindFramebuffer;
    s_RealViewport = api.glViewport;
    s_RealScissor = api.glScissor;
    s_RealClear = api.glClear;
    s_RealInvalidate = api.glInvalidateFramebuffer;
    api.glBindFramebuffer = [](uint32_t target, uint32_t name)
    {
        ++s_Counts.binds;
        s_RealBind(target, name);
    };
    api.glViewport = [](int32_t x, int32_t y, int32_t w, int32_t h)
    {
        ++s_Counts.viewports;
        s_RealViewport(x, y, w, h);
    };
    api.glScissor = [](int32_t x, int32_t y, int32_t w, int32_t h)
    {
        ++s_Counts.scissors;
        s_RealScissor(x, y, w, h);
    };
    api.glClear = [](uint32_t mask)
    {
        ++s_Counts.clears;
        s_Counts.lastClearMask = mask;
        s_RealClear(mask);
    };
    api.glInvalidateFramebuffer = [](uint32_t target, int32_t count, const uint32_t* attachments)
    {
        // The attachments are copied before forwarding, as the caller's array need not outlive the
        // call.
        s_Counts.invalidations.emplace_back(attachments, attachments + count);
        s_RealInvalidate(target, count, attachments);
    };
}

class FramebufferStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(context.IsValid());
        probed = std::make_unique<ProbedGLES>(kGfxLevelES3);
        // Both switches start off, so a test that depends on how unwanted contents are dropped at
        // a bind sets its own. The invalidations of EndFrame and DiscardContents still happen with
        // both off.
        probed->capsGLES.useFramebufferInvalidate = false;
        probed->capsGLES.avoidFramebufferInvalidate = false;
        table = std::make_unique<FramebufferTableGLES>();
        // Must come before state(), which asks the table for the current context's record.
        table->MakeCurrent(api(), GetCurrentContextHandle());
        MakeBackBuffer(state());
        // Installed last, so the calls that built the back buffer are not counted.
        InstallCounters(api());
    }
    void TearDown() override
    {
        // If SetUp stopped early this list is empty, and api() is not reached while probed is
        // still null.
        for (RenderSurfaceGLES* surface : surfaces)
        {
            // Passes over surfaces that no longer hold a shared count, so a test may destroy one
            // through the state and leave it in the list.
            if (surface->sharedCount != nullptr)
                DestroySurfaceObjects(api(), *surface);
        }
        // The table goes before the probe, because it was made current with the api that the probe
        // owns.
        table.reset();
        probed.reset();
    }
    ApiGLES& api() { return probed->api; }
    // Looked up at each call: once another context is made current in the table, this returns that
    // context's state, so tests that switch keep their own references.
    FramebufferStateGLES& state() { return table->GetCurrentState(); }

    // The display's framebuffer object: a colour and a depth-stencil renderbuffer of 128 x 64.
    void MakeBackBuffer(FramebufferStateGLES& target)
    {
        // Texture id 0: the display's surfaces are backed by renderbuffers and have no texture.
        RenderSurfaceGLES color = Surface(0, 8, true, 128, 64);
        RenderSurfaceGLES depth = Surface(0, 92, false, 128, 64);
        color.renderbuffer = api().CreateRenderbuffer(1, 8, 128, 64);
        depth.renderbuffer = api().CreateRenderbuffer(1, 92, 128, 64);
        color.backBuffer = depth.backBuffer = 1;
        ContextBoundName fb = api().GenFramebuffer();
        // Index 0 is the draw binding, which is also where GL applies the GL_FRAMEBUFFER
        // attachment calls below on ES 3.
        api().BindFramebuffer(0, fb.name, fb.context);
        api().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.renderbuffer);
        api().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                        depth.renderbuffer);
        target.SetBackBuffer(&color, &depth, fb);
        backBuffer = fb;
    }
    // Fills in a description only and creates no GL object. The scaled size equals the full size,
    // and there is a single sample.
    static RenderSurfaceGLES Surface(uint32_t id, int32_t format, bool color, int32_t width = 64, int32_t height = 64)
    {
        RenderSurfaceGLES surface{};
        surface.textureID = TextureID(id);
        surface.width = surface.scaledWidth = static_cast<uint16_t>(width);
        surface.height = surface.scaledHeight = static_cast<uint16_t>(height);
        surface.depth = 1;
        surface.samples = 1;
        surface.dim = kTexDim2D;
        surface.colorSurface = color ? 1 : 0;
        surface.graphicsFormat = static_cast<uint32_t>(format);
        return surface;
    }
    RenderSurfaceGLES* RenderTexture(uint32_t id, int32_t format = 8, bool color = true, uint32_t flags = 0,
                                     int32_t dim = kTexDim2D)
    {
        // Each record is allocated on its own, so the raw pointers held by setups and by the state
        // stay valid when the vector grows.
        owned.push_back(std::make_unique<RenderSurfaceGLES>(Surface(id, format, color)));
        RenderSurfaceGLES* surface = owned.back().get();
        surface->flags = flags;
        surface->dim = dim;
        // Four layers, so the array slices 1 and 2 that a test attaches exist.
        surface->depth = dim == kTexDim2DArray ? 4 : 1;
        // Flags, dimension and depth have to be set by now, since both calls take what they need
        // from the record.
        InitSurfaceGLES(api(), *surface);
        CreateSurfaceStorage(api(), *surface, true);
        // Two lists with two duties: this one tells TearDown which GL objects to destroy, while
        // owned frees the records.
        surfaces.push_back(surface);
        return surface;
    }
    static RenderTargetSetup Setup(RenderSurfaceBase* color, RenderSurfaceBase* depth = nullptr)
    {
        RenderTargetSetup setup;
        MakeRenderTargetSetup(setup, color, depth);
        return setup;
    }
    bool IsComplete(const ContextBoundName& fb)
    {
        // The binding is saved and put back, so a check in the middle of a test leaves the
        // framebuffer that the state believes is bound.
        const ContextBoundName saved = api().GetFramebufferBinding(0);
        api().BindFramebuffer(0, fb.name, fb.context);
        const bool complete = api().glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        api().BindFramebuffer(0, saved.name, saved.context);
        return complete;
    }

    // Members are destroyed in reverse order, so the context, declared first, outlives the ones
    // whose cleanup may still call GL.
    ScopedGLESContext context;
    std::unique_ptr<ProbedGLES> probed;
    std::unique_ptr<FramebufferTableGLES> table;
    ContextBoundName backBuffer;
    std::vector<std::unique_ptr<RenderSurfaceGLES>> owned;
    std::vector<RenderSurfaceGLES*> surfaces;
};
} // namespace FrameBufferGLESTestsLocal

using namespace FrameBufferGLESTestsLocal;

TEST_F(FramebufferStateTest, EqualAttachmentSetsShareOneFramebufferAndOthersGetTheirOwn)
{
    RenderSurfaceGLES* color = RenderTexture(301, 8, true, kSurfaceMipMapped);
    RenderSurfaceGLES* depth = RenderTexture(302, 92, false);
    RenderSurfaceGLES* cube = RenderTexture(303, 8, true, 0, kTexDimCube);
    RenderSurfaceGLES* array = RenderTexture(304, 8, true, 0, kTexDim2DArray);

    const ContextBoundName first = state().GetFramebuffer(Setup(color, depth));
    EXPECT_EQ(first, state().GetFramebuffer(Setup(color, depth)));
    EXPECT_TRUE(IsComplete(first));

    // At level 1 the colour image is 32 x 32, while the depth texture was made without a mip
    // chain; ES 3 accepts attachments of different sizes, so the framebuffer can still be
    // complete.
    RenderTargetSetup mip1 = Setup(color, depth);
    mip1.mipLevel = 1;
    RenderTargetSetup face2 = Setup(cube), face3 = Setup(cube);
    face2.cubemapFace = 2;
    face3.cubemapFace = 3;
    RenderTargetSetup slice1 = Setup(array), slice2 = Setup(array);
    slice1.depthSlice = 1;
    slice2.depthSlice = 2;
    // Each entry differs from the first set, or from its neighbour, in one part: mip level, cube
    // face, array slice, or the missing depth. A cache key that left one out would return the same
    // framebuffer twice.
    const ContextBoundName others[] = {state().GetFramebuffer(mip1),   state().GetFramebuffer(face2),
                                       state().GetFramebuffer(face3),  state().GetFramebuffer(slice1),
                                       state().GetFramebuffer(slice2), state().GetFramebuffer(Setup(color))};
    for (size_t i = 0; i < std::size(others); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NE(first, others[i]);
        EXPECT_TRUE(IsComplete(others[i]));
        // Compares each with those before it, so that with the check against first the seven are
        // shown to be pairwise different.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(others[j], others[i]);
    }
    EXPECT_EQ(8u, state().GetCache().size()); // seven made and the back buffer's
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
}

TEST_F(FramebufferStateTest, AMipLevelPastTheTexturesChainAttachesItsLastLevel)
{
    RenderSurfaceGLES* color = RenderTexture(305, 8, true, kSurfaceMipMapped); // 64 x 64: 7 levels
    // Only the record's count is lowered; the GL texture keeps its chain. With 2 levels recorded,
    // the last is level 1, so the request for level 3 must end there.
    TextureIdMapGLES::Find(color->textureID)->mipCount = 2;
    RenderTargetSetup setup = Setup(color);
    setup.mipLevel = 3;
    const ContextBoundName fb = state().GetFramebuffer(setup);
    api().BindFramebuffer(0, fb.name, fb.context);
    // Starts at a value no level can have, so a query that wrote nothing could not pass.
    int32_t level = -1;
    api().glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
    EXPECT_EQ(1, level);
}

TEST_F(FramebufferStateTest, DestroyingATextureDeletesOnlyTheFramebuffersUsingIt)
{
    RenderSurfaceGLES* a = RenderTexture(306);
    RenderSurfaceGLES* b = RenderTexture(307);
    RenderSurfaceGLES* depth = RenderTexture(308, 92, false);
    const ContextBoundName withA = state().GetFramebuffer(Setup(a));
    const ContextBoundName withADepth = state().GetFramebuffer(Setup(a, depth));
    const ContextBoundName withB = state().GetFramebuffer(Setup(b, depth));
    // The table is handed over so that the caches of other contexts can drop their framebuffers
    // with this texture too.
    state().DestroySurface(a, table.get());
    EXPECT_FALSE(api().glIsFramebuffer(withA.name));
    EXPECT_FALSE(api().glIsFramebuffer(withADepth.name));
    // GL reports a name as a framebuffer only after it has been bound once; creating the
    // framebuffer through the state does that.
    EXPECT_TRUE(api().glIsFramebuffer(withB.name));
    EXPECT_TRUE(api().glIsFramebuffer(backBuffer.name));
    // Four entries existed, three made here and the back buffer's; the two that use texture 306
    // are gone.
    EXPECT_EQ(2u, state().GetCache().size());
    EXPECT_EQ(nullptr, TextureIdMapGLES::Find(TextureID(306)));

    // A depth texture shared by the rest goes with every framebuffer that used it.
    state().DeleteFramebuffersUsingTexture(308);
    // Its colour texture is still alive: one destroyed attachment is enough to remove a
    // framebuffer.
    EXPECT_FALSE(api().glIsFramebuffer(withB.name));
    // The renderbuffer named here really is attached to the back buffer, so this shows its entry
    // is exempt, not merely unmatched.
    state().DeleteFramebuffersUsingRenderbuffer(state().GetDefaultColorSurface()->renderbuffer);
    EXPECT_TRUE(api().glIsFramebuffer(backBuffer.name)); // the back buffer's entry stays
    EXPECT_EQ(1u, state().GetCache().size());
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
}

TEST_F(FramebufferStateTest, TargetsViewportAndScissorWaitForApplyPending)
{
    RenderSurfaceGLES* color = RenderTexture(309);
    state().GetFramebuffer(Setup(color)); // made ahead: creation binds
    // Making the framebuffer has already bound it, so the counts start again from here.
    s_Counts = Counts{};
    state().SetRenderTarget(Setup(color));
    const int32_t viewport[4] = {1, 2, 30, 40};
    state().SetViewport(viewport);
    state().SetScissor(viewport);
    // The three setters only record what is wanted; GL sees none of it until the apply.
    EXPECT_EQ(0, s_Counts.binds);
    EXPECT_EQ(0, s_Counts.viewports);
    EXPECT_EQ(0, s_Counts.scissors);
    EXPECT_TRUE(state().IsPending());

    state().ApplyPending(false);
    EXPECT_EQ(1, s_Counts.binds);
    EXPECT_EQ(1, s_Counts.viewports);
    EXPECT_EQ(1, s_Counts.scissors);
    int32_t applied[4] = {};
    api().glGetIntegerv(GL_VIEWPORT, applied);
    // Read back from GL, so the forwarded call is checked and not only the count; index 2 is the
    // width.
    EXPECT_EQ(30, applied[2]);
    EXPECT_EQ(state().GetActiveFramebuffer(), api().GetFramebufferBinding(0));

    // The same rectangle again, and a second apply, reach nothing.
    state().SetViewport(viewport);
    // An equal rectangle leaves nothing to do, so both counts stay at 1.
    state().ApplyPending(false);
    EXPECT_EQ(1, s_Counts.viewports);
    EXPECT_EQ(1, s_Counts.binds);
    const int32_t other[4] = {0, 0, 8, 8};
    state().SetViewport(other);
    EXPECT_EQ(2, s_Counts.viewports); // not pending: at once
}

TEST_F(FramebufferStateTest, DontCareOnTheBackBuffersFirstUseInvalidatesInsteadOfLoading)
{
    probed->capsGLES.useFramebufferInvalidate = true;
    ASSERT_TRUE(probed->capsGLES.hasInvalidateFramebuffer);
    state().BeginFrame();
    // BeginFrame only marks the contents as unwanted. The invalidation has to wait for the bind,
    // as GL applies it to the framebuffer bound at the time.
    EXPECT_TRUE(s_Counts.invalidations.empty());
    state().ApplyPending(false);
    ASSERT_EQ(1u, s_Counts.invalidations.size());
    // Depth and stencil are listed separately although one renderbuffer holds both. The names are
    // attachment points because this back buffer is a framebuffer object, not GL's framebuffer 0.
    const std::vector<uint32_t> expected = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    EXPECT_EQ(expected, s_Counts.invalidations[0]);
    EXPECT_EQ(0, s_Counts.clears);
    EXPECT_EQ(backBuffer, api().GetFramebufferBinding(0));
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
}

TEST_F(FramebufferStateTest, AClearRecordedBeforeTheBindBecomesTheBindsClear)
{
    // With invalidation avoided, contents nobody wants are dropped by an implied clear at the
    // bind, and that is what the cases count.
    probed->capsGLES.avoidFramebufferInvalidate = true;
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    struct Case
    {
        const char* name;
        uint32_t flags;
        int clears;
        uint32_t lastMask;
    };
    // When the explicit clear covers colour, depth and stencil, the implied one has nothing left
    // and a single clear remains. With colour alone, an implied clear comes first and the explicit
    // one second, hence 2 with a last mask of colour only. Without an explicit clear, the single
    // call is the implied one for the three buffers.
    const Case cases[] = {
        {"full clear: only the explicit one", kClearColorGLES | kClearDepthGLES | kClearStencilGLES, 1,
         GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT},
        {"colour only: the implied depth clear stays", kClearColorGLES, 2, GL_COLOR_BUFFER_BIT},
        {"no explicit clear: the implied one", 0, 1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        state().BeginFrame();
        s_Counts = Counts{};
        // Clear applies the pending state itself, so this branch needs no ApplyPending; the other
        // has to ask for the bind.
        if (c.flags != 0)
            state().Clear(c.flags, colour, 0, 1.0f);
        else
            state().ApplyPending(false);
        EXPECT_EQ(c.clears, s_Counts.clears);
        EXPECT_EQ(c.lastMask, s_Counts.lastClearMask);
        EXPECT_TRUE(s_Counts.invalidations.empty());
    }
    uint8_t pixel[4] = {};
    state().Clear(kClearColorGLES, colour, 0, 1.0f);
    // Index 1 is the read binding, from which glReadPixels takes its pixels.
    api().BindFramebuffer(1, backBuffer.name, backBuffer.context);
    api().glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Green was cleared to 0.5, and 0.5 * 255 = 127.5 may be stored as 127 or 128, hence the
    // tolerance of 1.
    EXPECT_NEAR(128, pixel[1], 1);
}

TEST_F(FramebufferStateTest, EndFrameDiscardsDepthAndStencilOfTheBackBufferOnly)
{
    state().BindBackBuffer();
    state().EndFrame(true);
    ASSERT_EQ(1u, s_Counts.invalidations.size());
    // Colour is absent from the list: it is the image to be shown, whereas depth and stencil are
    // not needed after the frame.
    const std::vector<uint32_t> expected = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    EXPECT_EQ(expected, s_Counts.invalidations[0]);

    RenderSurfaceGLES* color = RenderTexture(310);
    state().SetRenderTarget(Setup(color));
    state().ApplyPending(false);
    // Whatever the switch of targets recorded is dropped, so the list shows only what the second
    // EndFrame does.
    s_Counts.invalidations.clear();
    state().EndFrame(true);
    EXPECT_TRUE(s_Counts.invalidations.empty());
}

TEST_F(FramebufferStateTest, ADiscardedSlotIsInvalidatedWhenTheNextTargetReplacesIt)
{
    RenderSurfaceGLES* colors[3] = {RenderTexture(311), RenderTexture(312), RenderTexture(313)};
    RenderTargetSetup setup = Setup(colors[0]);
    setup.color[1] = colors[1];
    setup.color[2] = colors[2];
    // MakeRenderTargetSetup received a single colour, so the count has to be raised by hand for
    // slots 1 and 2 to take part.
    setup.colorCount = 3;
    state().SetRenderTarget(setup);
    state().ApplyPending(false);
    state().DiscardContents(colors[2]);
    // Discarding only marks the surface; no invalidation is expected until the target changes.
    EXPECT_EQ(kLoadActionDontCare, colors[2]->loadAction);
    state().SetRenderTarget(state().GetBackBufferSet());
    // No ApplyPending is needed: SetRenderTarget itself invalidates, while the old framebuffer is
    // still the one bound in GL.
    ASSERT_EQ(1u, s_Counts.invalidations.size());
    // Only the discarded slot is named, by its index in the set: slot 2 gives
    // GL_COLOR_ATTACHMENT2. The other two keep their contents.
    EXPECT_EQ(std::vector<uint32_t>{GL_COLOR_ATTACHMENT2}, s_Counts.invalidations[0]);
}

TEST_F(FramebufferStateTest, DestroyingTheActiveTargetSwitchesToTheBackBufferWithAMessageOnce)
{
    RenderSurfaceGLES* color = RenderTexture(314);
    state().SetRenderTarget(Setup(color));
    state().ApplyPending(false);
    // Opened just before the destruction, so the count covers the messages from that step onwards.
    LogCapture log;
    state().DestroySurface(color, table.get());
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    int messages = 0;
    for (const CapturedLogEntry& entry : entries)
        messages +=
            entry.message.find("Destroying active render texture. Switching to main context.") != core::string::npos
                ? 1
                : 0;
    EXPECT_EQ(1, messages);
    EXPECT_EQ(state().GetDefaultColorSurface(), state().GetActiveSet().color[0]);
    // The 64 x 64 target's rectangles must not survive the switch: width 128 and height 64 are the
    // back buffer's.
    EXPECT_EQ(128, state().GetRequestedViewport()[2]);
    EXPECT_EQ(64, state().GetRequestedScissor()[3]);
    // Even this forced switch is deferred, so GL's binding is compared only after an apply.
    state().ApplyPending(false);
    EXPECT_EQ(backBuffer, api().GetFramebufferBinding(0));
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
}

TEST_F(FramebufferStateTest, DestroyedSurfacesLeaveTheActiveAndBoundSetsBeforeTheirRecordsGo)
{
    // A depth render texture (a placeholder colour surface and its depth), bound and drawn into;
    // then the back buffer is asked for without a draw to bind it, so the bound set still names both.
    owned.push_back(std::make_unique<RenderSurfaceGLES>(Surface(0, 8, true)));
    RenderSurfaceGLES* color = owned.back().get();
    PlaceholderSurfaceDescGLES placeholder{};
    placeholder.width = 64;
    placeholder.height = 64;
    InitPlaceholderSurface(*color, placeholder);
    surfaces.push_back(color);
    RenderSurfaceGLES* depth = RenderTexture(316, 92, false);
    state().SetRenderTarget(Setup(color, depth));
    state().ApplyPending(false);
    state().SetRenderTarget(Setup(state().GetDefaultColorSurface(), state().GetDefaultDepthSurface()));
    // The case depends on this state: the active set already names the back buffer, while the
    // bound set still names the surface about to go.
    ASSERT_EQ(color, state().GetBoundSet().color[0]);

    // The surfaces go one by one, each record freed after its destruction (as the device does):
    // detaching the second must not read the first through the sets.
    auto destroy = [this](RenderSurfaceGLES* surface)
    {
        // Destruction comes first, while the record is still alive. The pointer then leaves the
        // TearDown list, and erasing it from owned frees the record last.
        state().DestroySurface(surface, table.get());
        surfaces.erase(std::find(surfaces.begin(), surfaces.end(), surface));
        owned.erase(std::find_if(owned.begin(), owned.end(), [surface](const auto& o) { return o.get() == surface; }));
    };
    // Compares addresses and never reads through the pointer, so it can be asked about a surface
    // whose record has been freed.
    auto named = [this](const RenderSurfaceBase* surface)
    {
        for (const RenderTargetSetup* set : {&state().GetActiveSet(), &state().GetBoundSet()})
        {
            for (uint32_t i = 0; i < set->colorCount; ++i)
                if (set->color[i] == surface)
                    return true;
            if (set->depth == surface)
                return true;
        }
        return false;
    };
    destroy(color);
    EXPECT_FALSE(named(color));
    // The colour record is freed memory by now, so a set that still named it would be read here
    // while the depth is detached.
    destroy(depth);
    EXPECT_FALSE(named(depth));
    state().ApplyPending(false);
    EXPECT_EQ(backBuffer, api().GetFramebufferBinding(0));
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
}

TEST_F(FramebufferStateTest, TwoContextsKeepTheirOwnFramebuffersAndDeleteLateOnes)
{
    GLESContext* first = GLESContext::GetCurrentContext();
    // Created to share with the first: textures are visible in both contexts, whereas framebuffer
    // objects belong to the context that made them.
    GLESContext* second = GLESContext::Create(3, first);
    ASSERT_NE(nullptr, second);
    const GLESContextHandle firstHandle = GetCurrentContextHandle();
    RenderSurfaceGLES* color = RenderTexture(315);
    const ContextBoundName inFirst = state().GetFramebuffer(Setup(color));

    GLESContext::SetCurrentContext(second);
    FramebufferContextGLES& secondRecord = table->MakeCurrent(api(), GetCurrentContextHandle());
    secondRecord.state.OnContextActivated(nullptr, nullptr);
    const ContextBoundName inSecond = secondRecord.state.GetFramebuffer(Setup(color));
    // The contexts are compared, not the names, because two contexts can hand out the same
    // framebuffer number.
    EXPECT_NE(inFirst.context, inSecond.context);
    EXPECT_TRUE(IsComplete(inSecond));

    // Destroyed while the second is current: the first forgets it and deletes later.
    secondRecord.state.DestroySurface(color, table.get());
    // The surface has been destroyed, so TearDown must not do it again; owned still frees the
    // record.
    surfaces.clear();
    FramebufferStateGLES* firstState = nullptr;
    // The first context's record is found by its handle, since state() now returns the second's.
    table->ForEachContext(
        [&](GLESContextHandle handle, FramebufferContextGLES& record)
        {
            if (handle == firstHandle)
                firstState = &record.state;
        });
    ASSERT_NE(nullptr, firstState);
    // A framebuffer can be deleted only in its own context, so the first context's copy is queued;
    // its cache still holds that entry and the back buffer's, hence 2.
    EXPECT_EQ(1u, firstState->GetPendingTextureDeleteCount());
    EXPECT_EQ(2u, firstState->GetCache().size());

    // The order matters: GL's context first, then the table's record, then OnContextActivated,
    // which carries out the queued deletions in the context that is now current.
    GLESContext::SetCurrentContext(first);
    table->MakeCurrent(api(), FramebufferTableGLES::kMasterContext);
    // kMasterContext is not a handle of its own; it resolves to the context registered first.
    EXPECT_EQ(firstHandle, table->GetCurrentHandle());
    table->GetCurrentState().OnContextActivated(nullptr, nullptr);
    EXPECT_EQ(0u, firstState->GetPendingTextureDeleteCount());
    EXPECT_EQ(1u, firstState->GetCache().size());
    EXPECT_FALSE(api().glIsFramebuffer(inFirst.name));
    EXPECT_TRUE(api().glIsFramebuffer(backBuffer.name));
    // Released only after the first context is current again, so the checks and TearDown don't run
    // on the released one.
    GLESContext::Release(second);
}

TEST_F(FramebufferStateTest, AnIncompleteFramebufferIsReportedWithItsStatus)
{
    owned.push_back(std::make_unique<RenderSurfaceGLES>(Surface(0, 8, true))); // no storage at all
    RenderSurfaceGLES* empty = owned.back().get();
    LogCapture log;
    // The framebuffer is made and checked here, without an apply, which is why the message is
    // already in the log on the next line.
    state().SetRenderTarget(Setup(empty));
    EXPECT_TRUE(log.HasEntryContaining("is incomplete (status 0x8CD7)")); // missing attachment
    EXPECT_FALSE(state().IsActiveTargetComplete());
    RenderSurfaceGLES* color = RenderTexture(316);
    state().SetRenderTarget(Setup(color));
    // Completeness follows the active target: a usable one after a broken one clears the result.
    EXPECT_TRUE(state().IsActiveTargetComplete());
}

TEST_F(FramebufferStateTest, AFramebufferTakesTheLabelItsAttachmentsShare)
{
    ASSERT_TRUE(probed->capsGLES.hasDebugLabel);
    const auto label = [&](uint32_t identifier, uint32_t name)
    {
        // One byte more than the size passed to GL, and zeroed, so the text stays terminated even
        // at full length.
        char text[129] = {};
        int32_t length = 0;
        api().glGetObjectLabelEXT(identifier, name, 128, &length, text);
        return std::string(text, static_cast<size_t>(length));
    };
    const auto setLabel = [&](const RenderSurfaceGLES* surface, const char* text)
    {
        // Labels belong to GL names, so the surface's texture id is first turned into a name
        // through the id map.
        api().glLabelObjectEXT(GL_TEXTURE, TextureIdMapGLES::Find(surface->textureID)->name, 0, text); // 0: terminated
    };
    RenderSurfaceGLES* colors[3] = {RenderTexture(317), RenderTexture(318), RenderTexture(319)};
    setLabel(colors[0], "Shadow");
    setLabel(colors[1], "Shadow");
    setLabel(colors[2], "Bloom");
    RenderTargetSetup shared = Setup(colors[0]);
    shared.color[1] = colors[1];
    shared.colorCount = 2;
    // Copied from the shared set, so the two differ only in slot 1: "Shadow" twice in one,
    // "Shadow" and "Bloom" in the other.
    RenderTargetSetup mixed = shared;
    mixed.color[1] = colors[2];
    const uint32_t framebufferIdentifier = 0x8D40; // GL_FRAMEBUFFER, the EXT label type
    // The textures' labels had to be in place before this call, because the framebuffer takes its
    // label from them when it is made.
    EXPECT_EQ("Shadow", label(framebufferIdentifier, state().GetFramebuffer(shared).name));
    // Disagreeing labels leave the framebuffer without one, which GL reports as an empty text.
    EXPECT_EQ("", label(framebufferIdentifier, state().GetFramebuffer(mixed).name));
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
}

TEST_F(FramebufferStateTest, TheMasterContextIsTheFirstRegisteredAndReleaseAllForgetsTheCaches)
{
    GLESContext* first = GLESContext::GetCurrentContext();
    GLESContext* second = GLESContext::Create(3, first);
    ASSERT_NE(nullptr, second);
    const GLESContextHandle firstHandle = GetCurrentContextHandle();
    EXPECT_EQ(firstHandle, table->GetMasterHandle());
    GLESContext::SetCurrentContext(second);
    table->MakeCurrent(api(), GetCurrentContextHandle());
    EXPECT_NE(firstHandle, table->GetCurrentHandle());
    // Registering a second context changes the current handle, not the master.
    EXPECT_EQ(firstHandle, table->GetMasterHandle());

    GLESContext::SetCurrentContext(first);
    // The reference is kept because ReleaseAll leaves no current record, and the emptied cache is
    // inspected through it.
    FramebufferContextGLES& master = table->MakeCurrent(api(), FramebufferTableGLES::kMasterContext);
    EXPECT_EQ(firstHandle, master.handle);
    EXPECT_EQ(backBuffer, table->GetDefaultFramebuffer());

    RenderSurfaceGLES* color = RenderTexture(320);
    const ContextBoundName made = state().GetFramebuffer(Setup(color));
    table->ReleaseAll();
    // From here state() has no record to return; TearDown doesn't need one, as it destroys the
    // surface directly through the api.
    EXPECT_EQ(nullptr, table->GetCurrent());
    EXPECT_TRUE(master.state.GetCache().empty());
    EXPECT_TRUE(api().glIsFramebuffer(made.name)); // forgotten, not deleted
    GLESContext::Release(second);
}
