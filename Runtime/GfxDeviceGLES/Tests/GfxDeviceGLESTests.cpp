// The OpenGL ES device on the real context of the GL stand-in: its creation and start-up line, the
// order of the plug-in events around its start and destruction, state invalidation, frames and
// fences; the barrier tracker and the texture units of its state record.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/DataBufferGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/GfxDeviceGLES/SetupPlatformGLESContext.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/Graphics/GPUFenceManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/RenderingAPISelection.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GfxDeviceGLESTestsLocal
{
// What was true at the moment an event arrived, stored by value because the device goes on
// changing and may be gone when the test looks.
struct PluginEvent
{
    int32_t renderer;
    int32_t event;
    size_t constantBuffers; // what the device had when the event arrived
    int deletions;            // GL objects deleted before it
};
// The recorder and the GL replacements are plain function pointers that cannot carry a test
// object, so what they share is static. SetUp resets the events and the count before each test.
std::vector<PluginEvent> s_Events;
int s_Deletions = 0;
void (*s_RealDeleteBuffers)(int32_t, const uint32_t*) = nullptr;
void (*s_RealDeleteSamplers)(int32_t, const uint32_t*) = nullptr;
void (*s_RealDeleteProgram)(uint32_t) = nullptr;

void RecordPluginEvent(int32_t renderer, int32_t event)
{
    // An event may arrive while there is no device state; the count is then recorded as zero
    // instead of being read through a null pointer.
    const size_t constantBuffers = gDeviceStateGLES != nullptr ? gDeviceStateGLES->GetConstantBuffers().GetCount() : 0;
    s_Events.push_back({renderer, event, constantBuffers, s_Deletions});
}

// Counts GL deletions while passing them on.
void CountDeletions(ApiGLES& api)
{
    // The real functions are saved before they are replaced. Call this once per device: a second
    // call would save the counting functions as the real ones, and they would then call themselves
    // without end.
    s_RealDeleteBuffers = api.glDeleteBuffers;
    s_RealDeleteSamplers = api.glDeleteSamplers;
    s_RealDeleteProgram = api.glDeleteProgram;
    // Counts calls, not names: deleting five buffers in one call adds one. The tests ask only
    // whether anything was deleted, so that is enough.
    api.glDeleteBuffers = [](int32_t n, const uint32_t* names) {
        ++s_Deletions;
        s_RealDeleteBuffers(n, names);
    };
    api.glDeleteSamplers = [](int32_t n, const uint32_t* names) {
        ++s_Deletions;
        s_RealDeleteSamplers(n, names);
    };
    api.glDeleteProgram = [](uint32_t name) {
        ++s_Deletions;
        s_RealDeleteProgram(name);
    };
}

// OpenGL ES 3 chosen as the player chooses it, a fresh main display, and nothing left behind.
class DeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        s_Events.clear();
        s_Deletions = 0;
        // Installed before a test creates its device, because the initialize event is sent during
        // creation.
        SetGfxDevicePluginEventDispatch(&RecordPluginEvent);
    }
    void TearDown() override
    {
        // The device goes first, while the recorder is still installed and the API choice still
        // holds, so its shutdown event has somewhere to go.
        Destroy();
        SetGfxDevicePluginEventDispatch(nullptr);
        ForgetGLES3Choice();
    }
    GfxDeviceGLES& Create(int32_t renderer = kGfxRendererOpenGLES3)
    {
        // The pointer is simply replaced, so a test that creates a second device has to call
        // Destroy first. TearDown destroys just the last one.
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(renderer));
        return *device;
    }
    void Destroy()
    {
        // Does nothing without a device, so a test may destroy its device itself and TearDown can
        // still call this.
        if (device != nullptr)
            QUARN_DELETE(device, kMemGfxDevice);
        device = nullptr;
    }

    GfxDeviceGLES* device = nullptr;
};

// glFrontFace as the device last issued it.
uint32_t s_FrontFace = 0;
// The real function behind the replacement, which records the mode and then passes it on so that
// GL's own state stays true.
void (*s_RealFrontFace)(uint32_t) = nullptr;
} // namespace GfxDeviceGLESTestsLocal

using namespace GfxDeviceGLESTestsLocal;

TEST(GfxDeviceGLES, MapsRendererKindsToContextLevels)
{
    struct Case
    {
        int32_t renderer;
        int32_t api;
        GLContextLevel level;
    };
    // The ES 3 renderer is tried with three api values: 3 gives ES 3.0, while 7 and 1 both give ES
    // 3.2. The null renderer gives no level at all.
    const Case cases[] = {
        {kGfxRendererOpenGLES2, 3, kGfxLevelES2},   {kGfxRendererOpenGLES3, 3, kGfxLevelES3},
        {kGfxRendererOpenGLES3, 7, kGfxLevelES32},  {kGfxRendererOpenGLES3, 1, kGfxLevelES32},
        {kGfxRendererOpenGLCore, 3, kGfxLevelCore45}, {kGfxRendererNull, 3, kGfxLevelNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "renderer " << c.renderer << " api " << c.api);
        EXPECT_EQ(GetGLContextLevelForRenderer(c.renderer, c.api), c.level);
    }
}

TEST(GfxDeviceGLES, NamesLevelsWithTheClampedSuffixOnlyWhenForced)
{
    // The names begin with a space, which is why the start-up line checked in a later test has two
    // spaces before the bracket.
    EXPECT_STREQ(GetGLContextLevelName(kGfxLevelNone), " <OpenGL>");
    EXPECT_STREQ(GetGLContextLevelName(kGfxLevelES3), " <OpenGL ES 3.0>");
    EXPECT_STREQ(GetGLContextLevelName(kGfxLevelCore45), " <OpenGL 4.5>");
    // The option is read when a name is asked for, so the same function answers differently from
    // here on. The name for no level stays without the suffix.
    ScopedCommandLine options({"-force-clamped"});
    EXPECT_STREQ(GetGLContextLevelName(kGfxLevelNone), " <OpenGL>");
    EXPECT_STREQ(GetGLContextLevelName(kGfxLevelES31AEP), " <OpenGL ES 3.1 AEP (no extensions)>");
}

TEST_F(DeviceTest, StartsAtTheLevelOfTheRendererAndPrintsTheStartUpLineOnce)
{
    struct Case
    {
        int32_t renderer;
        GLContextLevel level;
        int32_t reported;
        const char* line;
    };
    // Mesa's context is ES 3.2; desktop levels fall back to it.
    const Case cases[] = {
        {kGfxRendererOpenGLES3, kGfxLevelES3, kGfxRendererOpenGLES3,
         "OPENGL LOG: Creating OpenGL ES 3.0 graphics device ; Context level  <OpenGL ES 3.0> ; Context handle "},
        {kGfxRendererOpenGLES2, kGfxLevelES2, kGfxRendererOpenGLES2,
         "OPENGL LOG: Creating OpenGL ES 2.0 graphics device ; Context level  <OpenGL ES 2.0> ; Context handle "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        // Opened before the device is created, because the start-up line is printed during
        // creation.
        LogCapture capture;
        GfxDeviceGLES& created = Create(c.renderer);
        EXPECT_EQ(created.GetDeviceLevel(), c.level);
        EXPECT_EQ(created.GetRenderer(), c.reported);
        EXPECT_EQ(GetGraphicsCaps().m_RendererType, c.reported);
        const std::string text = capture.GetConsoleText().c_str();
        const size_t at = text.find(c.line);
        ASSERT_NE(at, std::string::npos) << text;
        // Searches again from one character past the first match, so a second start-up line for
        // the same device would be found.
        EXPECT_EQ(text.find("OPENGL LOG: Creating", at + 1), std::string::npos) << "printed once";
        const std::string handle = std::to_string(static_cast<int>(created.GetApi().GetCurrentContext()));
        // Compares one character more than the handle has, so the newline has to follow directly.
        // With a handle of 1 the text must go on with 1 and a line end, and 12 would not pass.
        EXPECT_EQ(text.substr(at + strlen(c.line), handle.size() + 1), handle + "\n");
        EXPECT_TRUE(created.GetApi().CheckErrors("start-up", __FILE__, __LINE__));
        // The next case creates its own device, so this one has to be gone before the loop goes
        // round.
        Destroy();
    }
}

TEST_F(DeviceTest, DrawsIntoTheDisplaysBackBufferAtItsFullSize)
{
    GfxDeviceGLES& created = Create();
    const GLESSurface* surface = GetMainDisplay().GetSurfaceGLES();
    ASSERT_NE(surface, nullptr);
    // The device's default framebuffer is the one the display's surface owns, so it is compared
    // with that name and not with zero.
    EXPECT_EQ(created.GetApi().GetInteger(GL_FRAMEBUFFER_BINDING), static_cast<int32_t>(surface->framebuffer));
    int32_t viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1280);
    EXPECT_EQ(viewport[3], 720);
    created.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    uint8_t pixel[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->framebuffer); // readbacks bind their own source
    // The middle of the 1280 by 720 surface.
    glReadPixels(640, 360, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(DeviceTest, ANewTargetsViewportWaitsForTheNextDraw)
{
    GfxDeviceGLES& created = Create();
    const GLESSurface* surface = GetMainDisplay().GetSurfaceGLES();
    ASSERT_NE(surface, nullptr);
    created.SetViewport(RectInt{0, 0, 100, 50}); // nothing pending: issued at once
    int32_t viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 100);

    // A render texture first: setting the target that is already active changes nothing.
    RenderSurfaceHandle texture = created.CreateColorRenderSurface(created.CreateOwnedTextureID(), 8, 8, 1, 1, -1,
                                                                   kTexDim2D, 0);
    RenderTargetSetup other;
    other.color[0] = texture.object;
    other.colorCount = 1;
    created.SetRenderTargetsImpl(other);
    // Applies the texture as the target. The back buffer set further down is then a real change,
    // and with nothing pending the viewport on the next line goes to GL at once.
    created.BeforeDrawCall();
    created.SetViewport(RectInt{0, 0, 100, 50});

    RenderTargetSetup setup;
    setup.color[0] = created.GetBackBufferColorSurface().object;
    setup.depth = created.GetBackBufferDepthSurface().object;
    setup.colorCount = 1;
    created.SetRenderTargetsImpl(setup);
    // A target is pending now, so the device just remembers this viewport. GL still answers with
    // the width of 100 set earlier.
    created.SetViewport(RectInt{10, 10, 20, 20});
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_TRUE(created.GetFramebufferState().IsPending());
    // The draw preparation applies both the framebuffer and the remembered viewport. Sent any
    // earlier, the viewport would have changed while the texture was still the bound target.
    created.BeforeDrawCall();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_EQ(created.GetApi().GetInteger(GL_FRAMEBUFFER_BINDING), static_cast<int32_t>(surface->framebuffer));
    EXPECT_EQ(created.GetFramebufferState().GetDefaultFramebuffer().name, surface->framebuffer);
    // Released after the back buffer has become the target again, so the texture is no longer in
    // use as one.
    created.ReleaseRenderSurfaceData(texture);
}

TEST_F(DeviceTest, AnAutoMipTargetHasItsMipsMadeWhenTheNextTargetIsApplied)
{
    GfxDeviceGLES& created = Create();
    ApiGLES& api = created.GetApi();
    // Filled in by hand and kept on the stack. The device refers to it while it is a target or
    // waits for its mips, so it has to be destroyed through the device before the test ends.
    RenderSurfaceGLES surface{};
    surface.textureID = TextureID(78);
    surface.width = surface.scaledWidth = 8;
    surface.height = surface.scaledHeight = 8;
    surface.depth = 1;
    surface.samples = 1;
    surface.dim = kTexDim2D;
    surface.colorSurface = 1;
    // The first flag gives the texture its smaller levels, the second puts it on the device's list
    // of surfaces whose mips are still to be made.
    surface.flags = static_cast<uint32_t>(kSurfaceMipMapped) | kSurfaceAutoGenerateMips;
    surface.graphicsFormat = 8;
    InitSurfaceGLES(api, surface);
    CreateSurfaceStorage(api, surface, true);
    RenderTargetSetup setup;
    MakeRenderTargetSetup(setup, &surface, nullptr);
    created.SetRenderTargetsImpl(setup);
    created.BeforeDrawCall();
    // Applying the target is enough to put the surface on the list; nothing has been drawn into it
    // yet.
    EXPECT_EQ(created.GetPendingMipCount(), 1u);
    created.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);

    RenderTargetSetup backBuffer;
    backBuffer.color[0] = created.GetBackBufferColorSurface().object;
    backBuffer.colorCount = 1;
    created.SetRenderTargetsImpl(backBuffer);
    // Leaving the surface is what makes its mips, when the next target is applied and not when it
    // is set. By then the clear to blue has reached level 0.
    created.BeforeDrawCall();
    EXPECT_EQ(created.GetPendingMipCount(), 0u);
    // Level 1 came from the cleared level 0.
    uint32_t fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    // Attaches level 1 itself, so the read shows what that level holds and not what a sampler
    // would choose.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           TextureIdMapGLES::Find(surface.textureID)->name, 1);
    uint8_t pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[2], 255);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fb);
    // The framebuffer was bound with raw calls, so the device has to forget its record before it
    // sets targets again.
    created.InvalidateState();

    // A destroyed surface leaves the list.
    created.SetRenderTargetsImpl(setup);
    created.BeforeDrawCall();
    EXPECT_EQ(created.GetPendingMipCount(), 1u);
    // The surface is the current target and is waiting for its mips. Left on the list, it would be
    // used at the next target change although its texture is gone.
    created.DestroyRenderSurface(&surface);
    EXPECT_EQ(created.GetPendingMipCount(), 0u);
    EXPECT_EQ(TextureIdMapGLES::Find(TextureID(78)), nullptr);
}

// Static because the replacement for the GL call is a plain function pointer and cannot capture a
// local.
int s_Invalidations = 0;

TEST_F(DeviceTest, AFramesFirstDrawInvalidatesTheBackBufferInsteadOfLoadingIt)
{
    GfxDeviceGLES& created = Create();
    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    // The capabilities are global, so this is switched back at the end; otherwise devices used
    // later in the same process would invalidate as well.
    caps.useFramebufferInvalidate = true;
    ASSERT_TRUE(caps.hasInvalidateFramebuffer);
    s_Invalidations = 0;
    // Counts without passing the call on, so the contents of the back buffer are not actually
    // discarded.
    created.GetApi().glInvalidateFramebuffer = [](uint32_t, int32_t, const uint32_t*) { ++s_Invalidations; };
    created.SetViewport(RectInt{0, 0, 640, 360});
    // Beginning the frame does not invalidate by itself. The call waits for the first draw, when
    // the frame's target is applied.
    created.BeginFrame();
    EXPECT_EQ(s_Invalidations, 0);
    created.BeforeDrawCall();
    EXPECT_EQ(s_Invalidations, 1);
    created.BeforeDrawCall(); // only the first use in the frame
    EXPECT_EQ(s_Invalidations, 1);
    int32_t viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640); // the device's viewport survives the frame's new target
    created.EndFrame();
    caps.useFramebufferInvalidate = false;
}

TEST_F(DeviceTest, SendsInitializeAfterTheSharedBuffersAndShutdownBeforeAnyGLObjectIsDeleted)
{
    GfxDeviceGLES& created = Create();
    ASSERT_EQ(s_Events.size(), 1u);
    EXPECT_EQ(s_Events[0].event, kGfxDevicePluginEventInitialize);
    EXPECT_EQ(s_Events[0].renderer, kGfxRendererOpenGLES3);
    EXPECT_EQ(s_Events[0].constantBuffers, 2u) << "the stereo constant buffers exist";
    EXPECT_GT(created.GetRegisteredBufferCount(), 0u) << "the default vertex buffers";
    // Something to delete: a buffer drawn and released, and a sampler object.
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetVertex;
    GfxBuffer* buffer = created.CreateBuffer(desc);
    created.SetBufferData(buffer, nullptr, 0);
    created.ReleaseBuffer(buffer);
    // Hooked in after creation and release, so the count starts at zero and covers only what the
    // destruction deletes.
    CountDeletions(created.GetApi());
    Destroy();
    ASSERT_EQ(s_Events.size(), 2u);
    EXPECT_EQ(s_Events[1].event, kGfxDevicePluginEventShutdown);
    EXPECT_EQ(s_Events[1].deletions, 0);
    // Gives the zero above its meaning: deletions were seen, and they came after the shutdown
    // event.
    EXPECT_GT(s_Deletions, 0) << "the pooled buffers went after the event";
}

TEST_F(DeviceTest, IssuesClockwiseFrontFacesAfterInvalidationWhateverTheUserBackFaceMode)
{
    GfxDeviceGLES& created = Create();
    s_RealFrontFace = created.GetApi().glFrontFace;
    created.GetApi().glFrontFace = [](uint32_t mode) {
        s_FrontFace = mode;
        s_RealFrontFace(mode);
    };
    created.SetUserBackfaceMode(true);
    EXPECT_EQ(s_FrontFace, static_cast<uint32_t>(GL_CCW));
    // Invalidation does not issue the user's mode again. It goes back to clockwise and clears the
    // flag, so a caller that wants the other facing has to set it again.
    created.InvalidateState();
    EXPECT_EQ(s_FrontFace, static_cast<uint32_t>(GL_CW));
    EXPECT_FALSE(created.GetUserBackfaceFlag());
    EXPECT_EQ(created.GetApi().GetInteger(GL_FRONT_FACE), GL_CW);
}

TEST_F(DeviceTest, ForgetsCachedStateAfterEveryPluginCallback)
{
    GfxDeviceGLES& created = Create();
    created.GetApi().UseProgram(0, false);
    // Units in use are counted up to the highest one bound, so binding unit 2 alone gives 3.
    created.GetState().BindTexture(0, GL_TEXTURE_2D, 2, 0xFFFFFFFF);
    EXPECT_EQ(created.GetState().GetUnitsInUse(), 3u);
    created.BeforePluginRender();
    EXPECT_EQ(created.GetState().GetUnitsInUse(), 3u) << "before: bindings kept for the plug-in";
    created.AfterPluginRender(); // no GL error pending: still invalidates
    EXPECT_EQ(created.GetState().GetUnitsInUse(), 0u);
    // The unit is marked as unknown and not as empty, so the next bind is sent to GL even if it
    // names the texture that was there before.
    EXPECT_EQ(created.GetState().GetTextureUnit(2).texture, DeviceStateGLES::kUnknown);

    LogCapture capture;
    created.BeforePluginRender();
    // The number is not a buffer target, so GL raises an error. AfterPluginRender finds it pending
    // and reports it under the plug-in's heading.
    created.GetApi().glBindBuffer(0x1234, 0); // what a faulty plug-in might do
    created.AfterPluginRender();
    EXPECT_TRUE(capture.HasEntryContaining("OPENGL NATIVE PLUG-IN ERROR: ")) << capture.GetConsoleText().c_str();
}

TEST_F(DeviceTest, RunsFramesAndAnswersFencesFromThePoolsFrames)
{
    GfxDeviceGLES& created = Create();
    // The counter is shared by the whole process, so the test compares the difference and not the
    // value.
    const uint32_t presented = GetPresentedFrameCountGLES();
    const uint64_t early = created.GetGPUFenceValue();
    for (int frame = 0; frame < 120; ++frame)
    {
        created.BeginFrame();
        EXPECT_TRUE(created.IsInsideFrame());
        created.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        created.EndFrame();
        EXPECT_FALSE(created.IsInsideFrame());
        created.PresentFrame();
        // One full wait early in the run, to see that the frames and fences after it carry on as
        // usual.
        if (frame == 2)
            created.FinishRendering();
    }
    EXPECT_EQ(GetPresentedFrameCountGLES(), presented + 120);
    EXPECT_EQ(created.GetFrameCount(), 120u);
    // Three positions are tried: the value of the frame still open has not passed, the one from
    // 120 frames ago has, and one five ahead of the current frame counts as passed too, so a
    // caller polling such a value does not wait for it.
    EXPECT_FALSE(created.HasGPUFencePassed(created.GetGPUFenceValue())) << "a fence made now";
    EXPECT_TRUE(created.HasGPUFencePassed(early)) << "a fence from many frames back";
    EXPECT_TRUE(created.HasGPUFencePassed(created.GetGPUFenceValue() + 5)) << "ahead of the current frame";
    EXPECT_TRUE(created.GetApi().CheckErrors("frames", __FILE__, __LINE__));
}

TEST_F(DeviceTest, RetiresAGPUFenceOnceItsFramesWorkIsDoneWhenTheManagerUpdates)
{
    GfxDeviceGLES& created = Create();
    EXPECT_TRUE(GetGraphicsCaps().m_HasGPUFences) << "the device's fences come from its buffer pool's frames";
    GfxDevice* previous = GetUncheckedGfxDevice();
    // The manager is given no device of its own, so the one under test is made the global one. The
    // previous one is put back after the inner scope, when the manager is already gone.
    SetGfxDevice(&created);
    {
        GPUFenceManager manager;
        GPUFence probe;
        // Called through the base class, so that the device's override is reached the way other
        // code reaches it.
        static_cast<GfxDevice&>(created).CreateGPUFence(&probe); // through the interface
        EXPECT_EQ(probe.deviceFence.load(), created.GetGPUFenceValue());
        auto runFrame = [&] {
            created.BeginFrame();
            created.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
            created.EndFrame();
            created.PresentFrame();
        };
        runFrame();
        // Inserted before the frame's draws.
        created.BeginFrame();
        GPUFence* fence = manager.CreateFence(GPUFenceKind::Kind0);
        // Retiring a fence changes its version, so whoever remembers the old number can tell that
        // the work is done.
        const int32_t version = fence->version.load();
        created.InsertGPUFence(fence, 0, 0);
        EXPECT_EQ(fence->deviceFence.load(), created.GetGPUFenceValue());
        created.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        created.EndFrame();
        // The frame is still the current one: not passed, polled again at the next update.
        manager.Update();
        EXPECT_EQ(fence->version.load(), version);
        EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind0), GPUFenceManager::kInitialPoolSize - 1);
        created.PresentFrame();
        // Waits for the GPU, after which one more frame is run so that the fence's frame is no
        // longer the current one. The next update can then retire it.
        created.FinishRendering();
        runFrame();
        manager.Update();
        EXPECT_NE(fence->version.load(), version);
        EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind0), GPUFenceManager::kInitialPoolSize);
        // A retired fence is back in the pool with its device value cleared, ready to be handed
        // out again. The pool still owns the object, so the pointer can be read here.
        EXPECT_EQ(fence->deviceFence.load(), 0u);
    }
    SetGfxDevice(previous);
}

TEST_F(DeviceTest, HandsTheContextBetweenThreadsThroughOwnership)
{
    GfxDeviceGLES& created = Create();
    created.ReleaseThreadOwnership();
    // After the release this thread has no current context, so another thread could take it; GL
    // calls made here would have no context to act on.
    EXPECT_EQ(GLESContext::GetCurrentContext(), nullptr);
    created.AcquireThreadOwnership();
    EXPECT_EQ(GLESContext::GetCurrentContext(), GetMainDisplay().GetSurfaceContext());
    EXPECT_TRUE(created.IsValid());
    EXPECT_TRUE(created.HandleInvalidState());
}

TEST_F(DeviceTest, RoundTripsBufferDataThroughWritesAndUpdates)
{
    GfxDeviceGLES& created = Create();
    GfxBufferDesc desc;
    desc.size = 256;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeDynamic;
    GfxBuffer* buffer = created.CreateBuffer(desc);
    std::vector<uint8_t> bytes(256);
    // Each byte holds its own index, so a write that starts or ends one byte off shows at its
    // edges.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    created.SetBufferData(buffer, bytes.data(), bytes.size());
    uint8_t* write = static_cast<uint8_t*>(created.BeginBufferWrite(buffer, 128, 16));
    ASSERT_NE(write, nullptr);
    std::memset(write, 0xAB, 16);
    // Ends the write before the buffer is mapped for reading below, because GL does not allow a
    // buffer to be mapped twice at once.
    created.EndBufferWrite(buffer, 16);
    DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer();
    const uint8_t* read = static_cast<const uint8_t*>(data->Map(0, 256, GL_MAP_READ_BIT));
    ASSERT_NE(read, nullptr);
    // The write covered bytes 128 to 143. Their neighbours 127 and 144 still hold their index, so
    // writing a part keeps the rest of the buffer.
    EXPECT_EQ(read[127], 127);
    EXPECT_EQ(read[128], 0xAB);
    EXPECT_EQ(read[143], 0xAB);
    EXPECT_EQ(read[144], 144);
    data->Unmap();
    {
        LogCapture capture;
        // 250 + 16 = 266 goes past the 256 bytes, so the write is refused with a null pointer, and
        // no EndBufferWrite may follow it.
        EXPECT_EQ(created.BeginBufferWrite(buffer, 250, 16), nullptr);
        EXPECT_TRUE(capture.HasEntryContaining("Illegal offset/size in BeginBufferWrite()"));
    }
    created.ReleaseBuffer(buffer);
    EXPECT_TRUE(created.GetApi().CheckErrors("buffers", __FILE__, __LINE__));
}

TEST_F(DeviceTest, KeepsRepeatedTextureBindsAndSamplersOutOfGL)
{
    GfxDeviceGLES& created = Create();
    DeviceStateGLES& state = created.GetState();
    // OpenGL ES accepts a texture name that was never generated and creates the texture when it is
    // first bound, so 5 needs no preparation.
    state.BindTexture(5, GL_TEXTURE_2D, 0, 0x1FF);
    state.BindTexture(5, GL_TEXTURE_2D, 3, 0x1FF);
    EXPECT_EQ(state.GetTextureUnit(3).texture, 5u);
    EXPECT_EQ(state.GetUnitsInUse(), 4u);
    // Sampler objects are used only where the capabilities report compute shaders, so the checks
    // on them depend on the same bit.
    const bool separateSamplers = (GetGraphicsCaps().m_ShaderCaps & kShaderCapsCompute) != 0;
    if (separateSamplers)
    {
        EXPECT_NE(state.GetCachedSampler(0x1FF), 0u) << "made once for the value";
        EXPECT_EQ(state.GetTextureUnit(3).samplerState, 0x1FFu);
    }
    LogCapture capture;
    // Unit 200 is out of range. The bind is reported and dropped, and the count of units in use
    // must not jump to 201.
    state.BindTexture(5, GL_TEXTURE_2D, 200, 0);
    EXPECT_TRUE(capture.HasEntryContaining("OpenGL Error: Invalid texture unit!"));
    EXPECT_EQ(state.GetUnitsInUse(), 4u);
    EXPECT_TRUE(created.GetApi().CheckErrors("textures", __FILE__, __LINE__));
}

TEST(MemoryBarrierTrackerGLES, IssuesOnlyPendingBitsTheOperationMaskAllows)
{
    struct Case
    {
        const char* name;
        uint32_t noted;     // bits noted as used by resources written at serial 1
        uint32_t mask;
        uint32_t issued;    // what glMemoryBarrier received (0: not called)
        uint32_t pending;   // left afterwards
        uint64_t counter;   // afterwards
    };
    // In the partly outside case 0x2040 is noted and the draw mask allows 0x2000, so that bit is
    // issued and 0x40 waits for a later operation. The counter moves from 1 to 2 whenever
    // something was pending, even if the mask let nothing through.
    const Case cases[] = {
        {"nothing pending", 0, MemoryBarrierTrackerGLES::kDispatchMask, 0, 0, 1},
        {"inside the mask", 0x8 | 0x20, MemoryBarrierTrackerGLES::kDrawMask, 0x28, 0, 2},
        {"outside the mask", 0x40, MemoryBarrierTrackerGLES::kDrawMask, 0, 0x40, 2},
        {"partly outside", 0x40 | 0x2000, MemoryBarrierTrackerGLES::kDrawMask, 0x2000, 0x40, 2},
        {"indirect adds the command bit", 0x40, MemoryBarrierTrackerGLES::kIndirectDrawMask, 0x40, 0, 2},
    };
    static uint32_t s_Issued = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryBarrierTrackerGLES tracker;
        tracker.Reset();
        // NoteUse is given one bit at a time, so the combined value of the case is split along the
        // tracker's own list of bits.
        for (uint32_t bit : MemoryBarrierTrackerGLES::kBits)
        {
            if ((c.noted & bit) != 0)
                tracker.NoteUse(bit, tracker.GetWriteSerial());
        }
        tracker.SetOperationMask(c.mask);
        s_Issued = 0;
        tracker.Flush([](uint32_t bits) { s_Issued = bits; });
        EXPECT_EQ(s_Issued, c.issued);
        EXPECT_EQ(tracker.GetPending(), c.pending);
        EXPECT_EQ(tracker.GetCounter(), c.counter);
        // A flush with something pending puts the mask back to the one for draws, so a dispatch or
        // an indirect draw has to set its mask each time. With nothing pending the mask stays as
        // it was set.
        EXPECT_EQ(tracker.GetOperationMask(), c.noted == 0 ? c.mask : MemoryBarrierTrackerGLES::kDrawMask);
    }
}

TEST(MemoryBarrierTrackerGLES, IssuesAnImmediateBarrierOnlyForANewerWrite)
{
    static int s_Calls;
    // A static local keeps its value when the test is repeated in the same process, so it is set
    // back by hand.
    s_Calls = 0;
    auto issue = [](uint32_t) { ++s_Calls; };
    MemoryBarrierTrackerGLES tracker;
    const uint64_t written = tracker.GetWriteSerial(); // 2
    // The write has serial 2 and no barrier has covered it yet, so one is issued. The tracker
    // notes 1 as the last barrier for this bit and moves its counter to 2. GetLastIssued takes an
    // index and not a bit: 0x200 is asked for as 8.
    tracker.IssueBarrierIfNeeded(written, 0x200, issue);
    EXPECT_EQ(s_Calls, 1);
    EXPECT_EQ(tracker.GetLastIssued(8), 1u);
    EXPECT_EQ(tracker.GetCounter(), 2u);
    tracker.IssueBarrierIfNeeded(1, 0x200, issue);
    EXPECT_EQ(s_Calls, 1) << "the write is older than the last barrier";
    // A use of the write with serial 1 needs nothing, since the last barrier already covers it.
    // The write with serial 2 is newer than that barrier, so its use leaves the bit pending.
    tracker.NoteUse(0x200, 1);
    EXPECT_EQ(tracker.GetPending(), 0u);
    tracker.NoteUse(0x200, written);
    EXPECT_EQ(tracker.GetPending(), 0x200u);
    // With no function to call, the bookkeeping still runs: the pending bit is cleared and the
    // counter goes to 3, so the bit does not stay pending forever.
    tracker.IssueBarrierIfNeeded(written + 5, 0x200, nullptr); // a level without the call
    EXPECT_EQ(tracker.GetPending(), 0u);
    EXPECT_EQ(tracker.GetCounter(), 3u);
}

TEST_F(DeviceTest, NumbersAttributesByTheProgramsChannelsAndDisablesTheUnboundOnes)
{
    GfxDeviceGLES& created = Create();
    GfxBufferDesc desc;
    desc.size = 64 * 24;
    desc.target = kGfxBufferTargetVertex;
    desc.stride = 24;
    GfxBuffer* stream0 = created.CreateBuffer(desc);
    created.SetBufferData(stream0, nullptr, 0);
    // Channel 0 and 3 in stream 0; channel 1 in stream 1, which the draw does not give.
    uint32_t channels[kShaderChannelCount] = {};
    // The lowest byte names the stream and the next one the offset within a vertex. Channel 3
    // therefore starts 12 bytes into each vertex of stream 0.
    channels[0] = 0u | (0u << 8) | (0u << 16) | (3u << 24);
    channels[1] = 1u | (0u << 8) | (0u << 16) | (3u << 24);
    channels[3] = 0u | (12u << 8) | (2u << 16) | (4u << 24);
    GfxBuffer* streams[2] = {stream0, nullptr};
    const uint32_t strides[2] = {24, 24};
    // The mask names channels 0, 1 and 3. Attributes are numbered by position among them, so
    // channel 3 becomes attribute 2, and channel 1 keeps number 1 although its stream is null. The
    // draw starts at vertex 2.
    created.GetState().SetupVertexAttributes(0b1011, channels, streams, strides, 2, 2, 4);
    // Asks GL itself and not the device's record, so a call that was wrongly skipped would show.
    auto enabled = [](uint32_t index) {
        int32_t value = 0;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
        return value != 0;
    };
    auto offset = [](uint32_t index) {
        void* pointer = nullptr;
        glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        return reinterpret_cast<uintptr_t>(pointer);
    };
    EXPECT_TRUE(enabled(0));
    EXPECT_EQ(offset(0), 48u) << "stride times the first vertex";
    EXPECT_FALSE(enabled(1)) << "channel 1's stream is absent";
    EXPECT_TRUE(enabled(2)) << "channel 3 keeps its place after the skipped one";
    // Two vertices of 24 bytes and the channel's own offset: 2 * 24 + 12 = 60.
    EXPECT_EQ(offset(2), 60u);
    EXPECT_EQ(created.GetApi().GetEnabledVertexAttributes(), 0b101u);
    EXPECT_TRUE(created.GetApi().CheckErrors("attributes", __FILE__, __LINE__));
    created.ReleaseBuffer(stream0);
}

TEST_F(DeviceTest, GivesATextureRecordPerIDAndAnUnkeptOneAboveTheMapsRange)
{
    GfxDeviceGLES& created = Create();
    TextureRecordGLES* record = TextureIdMapGLES::GetOrCreate(created.GetApi(), GL_TEXTURE_2D, TextureID(77));
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->name, 0u);
    // The second request for the same ID returns the record made by the first, so one ID does not
    // end up with two GL textures.
    EXPECT_EQ(TextureIdMapGLES::GetOrCreate(created.GetApi(), GL_TEXTURE_2D, TextureID(77)), record);
    EXPECT_EQ(TextureIdMapGLES::Find(TextureID(77)), record);
    created.DeleteTexture(TextureID(77));
    EXPECT_EQ(TextureIdMapGLES::Find(TextureID(77)), nullptr);

    LogCapture capture;
    // 0x100000 is 1048576, one above the highest ID the map can hold.
    const TextureID outside(0x100000);
    TextureRecordGLES* first = TextureIdMapGLES::GetOrCreate(created.GetApi(), GL_TEXTURE_2D, outside);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(TextureIdMapGLES::IsKept(outside));
    EXPECT_TRUE(capture.HasEntryContaining("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
    // The request first looks the ID up and then tries to store the new record. Both steps refuse
    // the ID, which gives one message each.
    EXPECT_TRUE(capture.HasEntryContaining("Resource ID out of range in SetResource: 1048576 (max is 1048575)"));
    // The map did not keep this record, so the test has to free it. The GL name is stored inside
    // the record, so the texture is deleted before the record.
    created.GetApi().glDeleteTextures(1, &first->name);
    QUARN_DELETE(first, kMemGfxDevice);
}
