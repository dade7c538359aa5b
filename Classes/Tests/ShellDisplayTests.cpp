// The display table of connections, the OpenGL ES surfaces read back on Mesa's llvmpipe, and the
// context scope.
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/GlesContext.h"
#include "Classes/Quarn/GlesHelper.h"
#include "Classes/Quarn/RenderPluginDelegate.h"
#include "Classes/QuarnAppController.h"
#include "Classes/Tests/ShellMainContext.h"
#include "PlatformDependent/PlatformDisplay/DisplayTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDeviceGLES/SetupPlatformGLESContext.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Startup/EngineStartup.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/GLESFramebuffers.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace ShellDisplayTestsLocal
{
// The 2:1 shape matters to the tests: half the screen is exactly 32 x 16, and a render height can
// be taken as half of the render width. A full frame read back is 64 * 32 * 4 = 8192 bytes.
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 32;

// A main context, a manager sharing it, and a display of kWidth x kHeight on a view of its own.
class DisplayFixture : public testing::Test
{
protected:
    // A skip or a failed assertion here keeps the test body from running, but GoogleTest still
    // calls TearDown, which must therefore cope with a display that was never made.
    void SetUp() override
    {
        if (!GLESContext::IsPlatformAvailable())
            GTEST_SKIP() << "no EGL platform";
        ASSERT_TRUE(m_Shell.Start(kWidth, kHeight));
        m_Display = std::make_unique<DisplayConnection>(&UIScreen::Main());
        m_Display->CreateWithWindowAndView(&m_Shell.window, m_Shell.view.get());
    }
    void TearDown() override
    {
        // The display goes first because it was given pointers to the shell's window and view.
        // Resetting an empty pointer after a skipped set-up does nothing.
        m_Display.reset();
        m_Shell.Stop();
    }

    // Rebuilds the display's surface and returns a reference to the one the connection holds, so
    // the caller must not use it beyond the connection. A size of -1 x -1 asks for the screen's
    // own size.
    QuarnDisplaySurfaceGLES& Build(int32_t renderWidth, int32_t renderHeight, int32_t samples, bool depth = true)
    {
        RenderingSurfaceParams params;
        params.renderWidth = renderWidth;
        params.renderHeight = renderHeight;
        params.msaaSamples = samples;
        params.disableDepthAndStencil = depth ? 0 : 1;
        m_Display->RecreateSurface(params);
        return *m_Display->GetSurfaceGLES();
    }

    // Draws into the engine's framebuffer in the surface's context.
    static void Clear(const QuarnDisplaySurfaceGLES& s, float r, float g, float b, float a)
    {
        // The scope makes the surface's context current for this function only. The framebuffer
        // binding and viewport are state of that context, so they outlast the scope; DrawHalf
        // relies on this.
        ScopedContextGLES scope(s);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, EngineFramebufferGLES(s));
        glViewport(0, 0, static_cast<GLsizei>(s.targetWidth), static_cast<GLsizei>(s.targetHeight));
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // A white triangle over the lower-left half of the target, on black.
    static void DrawHalf(const QuarnDisplaySurfaceGLES& s)
    {
        // Besides painting the background, this leaves the engine's framebuffer bound and the
        // viewport set to the target in the surface's context. The draw below sets neither itself,
        // so the call has to come first.
        Clear(s, 0, 0, 0, 1);
        ScopedContextGLES scope(s);
        const char* vs = "#version 300 es\nin vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
        const char* fs = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
        const GLuint program = glCreateProgram();
        for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}})
        {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            // A shader attached to a program is only marked for deletion here; it goes when the
            // program does.
            glDeleteShader(shader);
        }
        // An attribute location takes effect at the next link, so it must be bound before
        // glLinkProgram. Attribute 0 is then the one the vertex pointer below feeds.
        glBindAttribLocation(program, 0, "p");
        glLinkProgram(program);
        glUseProgram(program);
        // Corners in clip space: lower left, lower right, upper left. On 64 x 32 pixels the long
        // edge is x + 2y = 64. Pixel (62, 0) has its centre at 62.5 + 2 * 0.5 = 63.5, inside,
        // while its far corner gives 63 + 2 = 65, outside. One sample counts such a pixel as
        // wholly in; several samples can split it.
        const float triangle[] = {-1, -1, 1, -1, -1, 1};
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // With a buffer bound to GL_ARRAY_BUFFER the last argument is an offset into it, so null
        // means its first byte.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisableVertexAttribArray(0);
        glDeleteBuffers(1, &buffer);
        // The program is still the current one, so GL only flags it and frees it once it is no
        // longer in use in this context.
        glDeleteProgram(program);
    }

    // Counts the pixels that are neither black nor white. Red alone is enough because DrawHalf's
    // picture is grey throughout; on a coloured frame the count would mean something else. The
    // buffer must hold whole RGBA pixels of four bytes.
    static size_t BlendedPixels(const std::vector<uint8_t>& rgba)
    {
        size_t blended = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            blended += rgba[i] > 0 && rgba[i] < 255 ? 1 : 0;
        return blended;
    }

    ShellMainContext m_Shell;
    // Declared after the shell, so it would also be destroyed before it without TearDown.
    std::unique_ptr<DisplayConnection> m_Display;
};
} // namespace ShellDisplayTestsLocal

using namespace ShellDisplayTestsLocal;

TEST_F(DisplayFixture, SurfacesDrawAtTheirTargetAndPresentAtTheScreensSize)
{
    struct Case
    {
        const char* what;
        int32_t renderWidth, renderHeight, samples;
        // Whether the surface is expected to have a separate framebuffer of its target size, and a
        // multisampled one.
        bool target, msaa;
    };
    const Case cases[] = {
        {"the screen's size", -1, -1, 1, false, false},
        {"half the screen", kWidth / 2, kHeight / 2, 1, true, false},
        {"4 samples", -1, -1, 4, false, true},
        {"4 samples at half the screen", kWidth / 2, kHeight / 2, 4, true, true},
    };
    for (const Case& c : cases)
    {
        QuarnDisplaySurfaceGLES& s = Build(c.renderWidth, c.renderHeight, c.samples);
        // The system buffer keeps the screen's width whatever render size was asked for.
        EXPECT_EQ(s.systemWidth, static_cast<uint32_t>(kWidth)) << c.what;
        EXPECT_EQ(s.targetFramebuffer != 0, c.target) << c.what;
        EXPECT_EQ(s.msaaFramebuffer != 0, c.msaa) << c.what;
        // The engine draws straight into the system framebuffer only when there is neither a
        // scaled target nor multisampling; in the other three cases it gets a framebuffer of its
        // own.
        EXPECT_EQ(EngineFramebufferGLES(s) == s.systemFramebuffer, !c.target && !c.msaa) << c.what;
        // In the half-size cases this fills 32 * 16 = 512 pixels, yet all 64 * 32 = 2048 pixels of
        // the system buffer must be green after the present.
        Clear(s, 0.0f, 1.0f, 0.0f, 1.0f);
        m_Display->Present();
        std::vector<uint8_t> frame;
        ASSERT_TRUE(ReadSystemColorGLES(s, frame)) << c.what;
        ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth * kHeight * 4)) << c.what;
        // Every pixel of the system buffer shows the target's colour, copied up where it is smaller.
        size_t green = 0;
        for (size_t i = 0; i < frame.size(); i += 4)
            green += frame[i] == 0 && frame[i + 1] == 255 && frame[i + 2] == 0 ? 1 : 0;
        EXPECT_EQ(green, static_cast<size_t>(kWidth * kHeight)) << c.what;
    }
}

TEST_F(DisplayFixture, MultisamplingIsResolvedIntoBlendedEdges)
{
    // The same picture is drawn at both sample counts, so a difference in the edge pixels can only
    // come from the resolve.
    for (int32_t samples : {1, 4})
    {
        QuarnDisplaySurfaceGLES& s = Build(-1, -1, samples);
        DrawHalf(s);
        m_Display->Present();
        std::vector<uint8_t> frame;
        ASSERT_TRUE(ReadSystemColorGLES(s, frame));
        if (samples == 1)
            EXPECT_EQ(BlendedPixels(frame), 0u) << "one sample: every pixel in or out";
        else
            EXPECT_GT(BlendedPixels(frame), 0u) << "the diagonal's pixels are partly covered";
    }
}

TEST_F(DisplayFixture, DisabledDepthLeavesNoDepthBufferAndAlphaIsKept)
{
    // The depth buffer's name is read at once, because the next Build replaces this surface's
    // objects.
    EXPECT_NE(Build(-1, -1, 1, true).depthRenderbuffer, 0u);
    QuarnDisplaySurfaceGLES& s = Build(kWidth / 2, kHeight / 2, 1, false);
    EXPECT_EQ(s.depthRenderbuffer, 0u);
    EXPECT_EQ(s.disableDepthAndStencil, 1);
    // An alpha of 0.5 is 127.5 in eight bits and may be stored as 127 or 128, hence the tolerance
    // of 1 below. The half-size target makes the frame go through the copy to the system buffer.
    Clear(s, 1.0f, 0.0f, 0.0f, 0.5f);
    m_Display->Present();
    std::vector<uint8_t> frame;
    ASSERT_TRUE(ReadSystemColorGLES(s, frame));
    EXPECT_NEAR(frame[3], 128, 1) << "the frame's alpha survives the copy";
    EXPECT_TRUE(s.layer->opaque) << "without the player setting the layer is opaque";
}

TEST_F(DisplayFixture, TheRenderDelegateSeesEachFrameResolvedAndNotYetCopiedUp)
{
    // Reads the system buffer's first pixel's green when the frame is resolved.
    struct Delegate : RenderPluginDelegate
    {
        // Borrowed, and set again for each case after its Build. It must be set before a present
        // reaches the callback.
        const QuarnDisplaySurfaceGLES* surface = nullptr;
        // One entry for each resolved frame, so its size counts the callbacks and its values show
        // what they saw.
        std::vector<uint8_t> greenSeen;
        bool Implements(RenderPluginOperation operation) const override
        {
            return operation == RenderPluginOperation::OnFrameResolved;
        }
        void OnFrameResolved() override
        {
            std::vector<uint8_t> frame;
            // A failed assertion leaves only this callback, not the test. No entry is added then,
            // and the size check after the present stops the test.
            ASSERT_TRUE(ReadSystemColorGLES(*surface, frame));
            greenSeen.push_back(frame[1]);
        }
    };
    struct Case
    {
        const char* what;
        int32_t renderWidth, renderHeight, samples;
        uint8_t greenAtResolve; // the red frame before, or the green one
    };
    // A red frame is presented first, so the system buffer starts with green at 0. With 4 samples
    // at the screen's size the resolve writes the green frame there, and the delegate reads 255.
    // At half the screen the frame is still in its own target, so the delegate reads the old red
    // frame's 0.
    const Case cases[] = {
        {"4 samples resolved into the system buffer", -1, -1, 4, 255},
        {"half the screen, copied up after", kWidth / 2, kHeight / 2, 1, 0},
    };
    QuarnAppController controller("", PlayerShellCalls{});
    Delegate delegate;
    controller.SetRenderDelegate(&delegate);
    for (const Case& c : cases)
    {
        QuarnDisplaySurfaceGLES& s = Build(c.renderWidth, c.renderHeight, c.samples);
        delegate.surface = &s;
        Clear(s, 1.0f, 0.0f, 0.0f, 1.0f);
        m_Display->Present();
        // Drops the red frame's entry, so that the single entry expected below belongs to the
        // green frame.
        delegate.greenSeen.clear();
        Clear(s, 0.0f, 1.0f, 0.0f, 1.0f);
        m_Display->Present();
        ASSERT_EQ(delegate.greenSeen.size(), 1u) << c.what;
        EXPECT_EQ(delegate.greenSeen[0], c.greenAtResolve) << c.what;
    }
    // Without a delegate the present is the same.
    controller.SetRenderDelegate(nullptr);
    m_Display->Present();
    // The list still holds the last case's one entry; a callback during the last present would
    // have made it two.
    EXPECT_EQ(delegate.greenSeen.size(), 1u);
}

TEST_F(DisplayFixture, ResolutionRequestsApplyAfterTheNextPresentAndNonPositiveOnesFollowTheScreen)
{
    // The reference is kept across several presents: a rebuild changes the connection's surface in
    // place, and the new sizes are read through it.
    QuarnDisplaySurfaceGLES& s = Build(-1, -1, 1);
    m_Display->RequestRenderingResolution(CGSize{32, 16});
    EXPECT_EQ(s.targetWidth, static_cast<uint32_t>(kWidth)) << "not before the present";
    m_Display->Present();
    EXPECT_EQ(s.targetWidth, 32u);
    EXPECT_EQ(s.targetHeight, 16u);
    EXPECT_FALSE(m_Display->NeedsRecreateSurface());
    EXPECT_EQ(m_Display->GetRequestedRenderingSize().width, 32.0);
    // The first pass goes back from 32 x 16 to the screen's 64 x 32; the second checks that
    // negative sizes keep it there. With target and screen equal, no separate target framebuffer
    // is left.
    for (const CGSize size : {CGSize{0, 0}, CGSize{-5, -7}})
    {
        m_Display->RequestRenderingResolution(size);
        m_Display->Present();
        EXPECT_EQ(s.targetWidth, static_cast<uint32_t>(kWidth)) << size.width;
        EXPECT_EQ(s.targetHeight, static_cast<uint32_t>(kHeight)) << size.width;
        EXPECT_EQ(s.targetFramebuffer, 0u);
    }
}

TEST_F(DisplayFixture, ScreensConnectAndDisconnectAndTheEngineListsAtMostEight)
{
    DisplayManager& manager = DisplayManager::Instance();
    ASSERT_NE(manager.MainDisplay(), nullptr);
    std::vector<UIScreen*> screens;
    // Each screen gets a width of its own, 100 to 108, so a size read later shows which screen it
    // came from.
    for (int i = 0; i < 9; ++i)
        screens.push_back(UIScreen::Connect(100 + i, 50));
    // Nine screens plus the main one. The connection count has no limit of eight, unlike the
    // engine's list checked next.
    EXPECT_EQ(GetConnectedDisplayCount(), 10u) << "every screen has a connection";
    EXPECT_EQ(GetDisplayCount(), 8u) << "the main screen and the first seven others";
    // A screen whose surface was never built only leaves the table and the list.
    EXPECT_EQ(manager.Display(screens[0])->GetSurface(), nullptr);
    UIScreen::Disconnect(screens[0]);
    EXPECT_FALSE(manager.DisplayAvailable(screens[0]));
    EXPECT_EQ(GetConnectedDisplayCount(), 9u);
    // Nine connections still exceed the limit, so the list stays full although one of its screens
    // has left.
    EXPECT_EQ(GetDisplayCount(), 8u);
    // A size asked for builds the screen's own view and surface.
    int32_t width = 0, height = 0;
    // Asking for the size has a side effect: the display had no surface before this call and has
    // one afterwards, which is why the enumeration below finds exactly one.
    GetDisplayRenderingSize(screens[1], width, height);
    EXPECT_EQ(width, 101);
    EXPECT_EQ(height, 50);
    ASSERT_NE(manager.Display(screens[1])->GetSurfaceGLES(), nullptr);
    int presents = 0;
    manager.EnumerateNonMainDisplaysWithBlock([&presents](DisplayConnection&) { ++presents; });
    EXPECT_EQ(presents, 1) << "only displays with a surface";
    UIScreen::Disconnect(screens[1]);
    EXPECT_EQ(GetConnectedDisplayCount(), 8u);
}

TEST(ShellDisplay, BrightnessIsClampedToZeroToOne)
{
    // The brightness outlives the test, so the old value is put back at the end.
    const float before = GetMainScreenBrightness();
    // The kept values 0, 1 and 0.25 are exact in binary floating point, so they can be compared
    // for equality.
    for (const auto& [value, kept] : {std::pair{-1.0f, 0.0f}, std::pair{2.0f, 1.0f}, std::pair{0.25f, 0.25f}})
    {
        SetMainScreenBrightness(value);
        EXPECT_EQ(GetMainScreenBrightness(), kept) << value;
    }
    SetMainScreenBrightness(before);
}

TEST(ShellContextScope, SwitchesOnlyToAnotherContextAndRestoresWithoutReportingNone)
{
    if (!GLESContext::IsPlatformAvailable())
        GTEST_SKIP() << "no EGL platform";
    GLESContext* a = CreateContextGLES(nullptr, 3);
    GLESContext* b = CreateContextGLES(a, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetAPI(), 3) << "a shared context takes its sharer's API";
    // Starts from no current context, so the outer scope below has a switch to make and nothing to
    // go back to. The count is read after this call and is compared only by difference.
    MakeContextCurrentGLES(nullptr);
    const uint32_t reports = GetReportedContextSwitchCount();
    {
        ScopedContextGLES scope(a); // previous: none
        EXPECT_EQ(GetCurrentContextGLES(), a);
        EXPECT_EQ(GetReportedContextGLES(), a);
        {
            ScopedContextGLES same(a); // already current: nothing at either end
            // The one report so far is the outer scope's switch to the first context.
            EXPECT_EQ(GetReportedContextSwitchCount(), reports + 1);
        }
        EXPECT_EQ(GetCurrentContextGLES(), a);
        EXPECT_EQ(GetReportedContextSwitchCount(), reports + 1);
    }
    EXPECT_EQ(GetCurrentContextGLES(), nullptr);
    EXPECT_EQ(GetReportedContextSwitchCount(), reports + 1) << "a previous context of none is not reported";
    // A Metal surface switches nothing.
    QuarnDisplaySurfaceGLES metal;
    metal.api = 4;
    // The surface does carry a context that could be made current, so it is the api value alone
    // that holds the scope back.
    metal.context = b;
    {
        ScopedContextGLES scope(metal);
        EXPECT_EQ(GetCurrentContextGLES(), nullptr);
    }
    EXPECT_EQ(GetReportedContextSwitchCount(), reports + 1);
    GLESContext::Release(b);
    GLESContext::Release(a);
}

namespace ShellDisplayTestsLocal
{
// The present sink is a plain function pointer and cannot carry a fixture, so it leaves its
// results in these globals. This one is only compared as an address, because the surface may be
// gone by the time a test looks.
const QuarnDisplaySurfaceGLES* g_Presented = nullptr;
uint32_t g_PresentedGreen = 0;
int g_Presents = 0;

void CountPresent(const QuarnDisplaySurfaceGLES& surface)
{
    ++g_Presents;
    g_Presented = &surface;
    std::vector<uint8_t> frame;
    // The first pixel's green of the last presented frame. A failed read gives 0, so a test that
    // expects 255 fails on it as well.
    g_PresentedGreen = ReadSystemColorGLES(surface, frame) ? frame[1] : 0;
}

// A selection context and the display manager's main connection on a window and view of kWidth x
// kHeight, the shell's main-display provider installed and every present counted. The tear-down takes
// the provider, the table and the contexts away whether or not a test did so itself.
class ShellMainDisplay : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!GLESContext::IsPlatformAvailable())
            GTEST_SKIP() << "no EGL platform";
        selection = GLESContext::Create(3);
        ASSERT_NE(selection, nullptr);
        // Drops any manager left from an earlier test, so Connect starts with a new one.
        DisplayManager::Destroy();
    }
    void TearDown() override
    {
        // The sink goes first, so nothing in the rest of the tear-down is counted. The current
        // context is let go before its owners are destroyed, and the selection context, whose
        // share group the display's context is in, is released last.
        SetPresentSinkGLES(nullptr);
        GLESContext::SetCurrentContext(nullptr);
        DisplayManager::Destroy();
        RemoveMainDisplayProviderGLES();
        UIScreen::DisconnectAll();
        ResetDisplayTable();
        if (selection != nullptr)
            GLESContext::Release(selection);
    }

    // The main connection made on the window and view; false when the manager has none.
    [[nodiscard]] bool Connect()
    {
        main = DisplayManager::Instance().MainDisplay();
        if (main == nullptr)
            return false;
        // This only ties the connection to the window and view. The surface is built later, when a
        // test calls the provider's InitRendering.
        main->CreateWithWindowAndView(&window, &view);
        InstallMainDisplayProviderGLES();
        SetPresentSinkGLES(&CountPresent);
        // The globals outlive a test, so the count starts again here.
        g_Presents = 0;
        return true;
    }

    GLESContext* selection = nullptr;
    // Members of the fixture outlive TearDown, so the window and view are still there while the
    // connection using them is destroyed.
    UIWindow window{CGRect{{0, 0}, {kWidth, kHeight}}};
    UIView view{CGRect{{0, 0}, {kWidth, kHeight}}};
    // Borrowed from the display manager; it must not be used after DisplayManager::Destroy.
    DisplayConnection* main = nullptr;
};
} // namespace ShellDisplayTestsLocal

TEST_F(ShellMainDisplay, TheDeviceDrawsIntoTheMainConnectionsSurfaceUntilTheDeviceIsGone)
{
    // Puts the support flags back to their defaults, so the depth format checked below shows that
    // InitRendering reads them itself before it builds the surface.
    SetGLESSurfaceSupport(GLESSurfaceSupport{}); // as before graphics start
    ASSERT_TRUE(Connect());

    // Without a selection context (Metal, no API) nothing is built.
    GetMainDisplayProviderGLES().InitRendering(nullptr);
    EXPECT_EQ(main->GetSurfaceGLES(), nullptr);
    EXPECT_EQ(GetMainDisplaySurfaceGLES().context, nullptr);

    GetMainDisplayProviderGLES().InitRendering(selection);
    const QuarnDisplaySurfaceGLES* surface = main->GetSurfaceGLES();
    ASSERT_NE(surface, nullptr);
    // A copy, so the comparison made after the display table is destroyed still has the old
    // values.
    const MainDisplaySurfaceGLES record = GetMainDisplaySurfaceGLES();
    EXPECT_EQ(record.context, surface->context);
    EXPECT_NE(record.context, selection) << "the display's own context, in the selection's share group";
    EXPECT_EQ(record.framebuffer, surface->systemFramebuffer) << "target equal to the screen: no other framebuffer";
    EXPECT_EQ(record.width, kWidth);
    EXPECT_EQ(record.height, kHeight);
    EXPECT_EQ(surface->depthFormat, kGLESDepth24Stencil8) << "the device's stencil: the support flags read first";
    EXPECT_TRUE(MakeMainContextCurrentGLES());
    EXPECT_EQ(GLESContext::GetCurrentContext(), surface->context) << "the acquire hook takes the connection's context";

    // The device's frame, presented on its thread, reaches the capture; the device's bindings stay.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, record.framebuffer);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // An unrelated framebuffer is bound after the clear. The present has to find the frame without
    // the help of the current binding, and has to put this binding back.
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, other);
    PresentMainDisplayGLES();
    EXPECT_EQ(g_Presents, 1);
    EXPECT_EQ(g_Presented, surface);
    EXPECT_EQ(g_PresentedGreen, 255u);
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    glDeleteFramebuffers(1, &other);

    // The display table goes before the device: the surface stays the device's.
    DisplayManager::Destroy();
    EXPECT_EQ(GetMainDisplaySurfaceGLES().context, record.context);
    PresentMainDisplayGLES();
    EXPECT_EQ(g_Presents, 2);
    EXPECT_EQ(g_PresentedGreen, 255u) << "the kept surface's objects are alive";

    // Once the device is gone the surface goes and the stand-in's display is back.
    GLESContext::SetCurrentContext(nullptr);
    RemoveMainDisplayProviderGLES();
    EXPECT_EQ(GetMainDisplaySurfaceGLES().context, GetMainDisplay().GetSurfaceContext());
    PresentMainDisplayGLES();
    // With the provider removed, a present no longer reaches the sink, so the count stays at 2.
    EXPECT_EQ(g_Presents, 2);
}

namespace ShellDisplayTestsLocal
{
// In a child with the object model started and preserveFramebufferAlpha on: a surface with a target of
// half the screen, cleared to a quarter alpha and presented. The status names the first check that failed.
int PresentWithPreservedAlpha()
{
    // Results: 0 passed, 2 no object model, 3 no context, 4 an opaque layer, 5 a wrong background,
    // 6 a wrong frame. They become the child's exit status.
    if (!RunStartup(StartupStage::ObjectModel))
        return 2;
    PlayerSettings* settings = Object::Produce<PlayerSettings>();
    settings->Reset();
    settings->preserveFramebufferAlpha = true;
    // The settings take their slot before the display is made, so the alpha flag is in place when
    // the surface and its layer are set up.
    SetManagerInContext(kPlayerSettingsSlot, settings);
    GLESContext* main = GLESContext::Create(3);
    if (main == nullptr)
        return 3;
    DisplayManager::Instance().SetMainContext(main);
    InitRenderingGLES(3);
    UIWindow window(CGRect{{0, 0}, {kWidth, kHeight}});
    UIView view(CGRect{{0, 0}, {kWidth, kHeight}});
    int status = 0;
    {
        // The enclosing block destroys this display before the manager, the main context and the
        // settings are taken down below.
        DisplayConnection display(&UIScreen::Main());
        display.CreateWithWindowAndView(&window, &view);
        RenderingSurfaceParams params;
        params.renderWidth = kWidth / 2;
        params.renderHeight = kHeight / 2;
        display.RecreateSurface(params);
        const QuarnDisplaySurfaceGLES& s = *display.GetSurfaceGLES();
        const float* background = s.layer->backgroundColor;
        if (s.layer->opaque)
            status = 4;
        else if (background[0] != 1.0f || background[1] != 1.0f || background[2] != 1.0f || background[3] != 0.0f)
            status = 5;
        {
            ScopedContextGLES scope(s);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, EngineFramebufferGLES(s));
            glViewport(0, 0, kWidth / 2, kHeight / 2);
            // An alpha of 0.25 is 63.75 in eight bits, so about 64 is expected. Blue must still be
            // 255 beside it, which shows that the copy does not multiply colour by alpha.
            glClearColor(0.0f, 0.0f, 1.0f, 0.25f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        display.Present();
        std::vector<uint8_t> frame;
        // The status test keeps an earlier failure from being overwritten, and the read is tried
        // before the frame is indexed, so a failed read never touches an empty vector.
        if (status == 0 && (!ReadSystemColorGLES(s, frame) || std::abs(frame[3] - 64) > 1 || frame[2] != 255))
            status = 6;
    }
    // The steps undo the set-up in reverse: displays, then the main context, then the settings,
    // whose slot is emptied before the object is destroyed, and the object model last.
    DisplayManager::Destroy();
    GLESContext::SetCurrentContext(nullptr);
    GLESContext::Release(main);
    SetManagerInContext(kPlayerSettingsSlot, nullptr);
    DestroySingleObject(settings);
    RunCleanup(StartupStage::ObjectModel);
    return status;
}
} // namespace ShellDisplayTestsLocal

TEST(ShellDisplaySurface, APreservedFramebufferAlphaShowsThroughAClearWhiteLayerAndStaysInTheFrame)
{
    if (!GLESContext::IsPlatformAvailable())
        GTEST_SKIP() << "no EGL platform";
    // The player setting is an object of the object model, which only a child starts.
    EXPECT_EXIT(std::_Exit(PresentWithPreservedAlpha()), testing::ExitedWithCode(0), "");
}

TEST_F(ShellMainDisplay, TheViewsRebuildRunsAtTheDevicesNextPresentShownOrNotAndTheDeviceIsTold)
{
    ASSERT_TRUE(Connect());
    GetMainDisplayProviderGLES().InitRendering(selection);
    ASSERT_NE(main->GetSurfaceGLES(), nullptr);
    GLESContext::SetCurrentContext(GetMainDisplaySurfaceGLES().context);

    struct Case
    {
        const char* what;
        bool shown;      // the frame is presented, or only finished
        int32_t width;   // the asked rendering width (height: half of it), <= 0 the screen's
        int32_t expected;
    };
    // Each case asks for a width other than the one in force, 64 to 32 to 64 to 16, so every
    // rebuild shows in the record.
    const Case cases[] = {
        {"half the screen, presented", true, kWidth / 2, kWidth / 2},
        {"the screen again, a frame not shown", false, -1, kWidth},
        {"a quarter, presented", true, kWidth / 4, kWidth / 4},
    };
    for (const Case& c : cases)
    {
        RenderingSurfaceParams params;
        params.renderWidth = c.width;
        // Widths of 32 and 16 give heights of 16 and 8, the screen's shape. A non-positive width
        // goes with a height of -1, so both follow the screen.
        params.renderHeight = c.width > 0 ? c.width / 2 : -1;
        // The counter runs on through the cases, so it is read anew in each and compared by
        // difference.
        const uint32_t changes = GetMainDisplaySurfaceChangeCountGLES();
        const int32_t before = GetMainDisplaySurfaceGLES().width;
        main->RequestSurfaceRebuild(params);
        EXPECT_EQ(GetMainDisplaySurfaceGLES().width, before) << c.what << ": not before the present";
        // Read anew in each pass, because the extra present at the end of the pass is counted too.
        const int presents = g_Presents;
        if (c.shown)
            PresentMainDisplayGLES();
        else
            ApplyMainDisplayChangesGLES();
        EXPECT_EQ(g_Presents, presents + (c.shown ? 1 : 0)) << c.what;
        const MainDisplaySurfaceGLES record = GetMainDisplaySurfaceGLES();
        EXPECT_EQ(record.width, c.expected) << c.what;
        // Below the screen's size the engine's framebuffer is a separate target, and at the
        // screen's size the system one. The record must follow that change as well as the width.
        EXPECT_EQ(record.framebuffer, EngineFramebufferGLES(*main->GetSurfaceGLES())) << c.what;
        EXPECT_EQ(GetMainDisplaySurfaceChangeCountGLES(), changes + 1) << c.what << ": the device is told";
        int32_t width = 0, height = 0;
        GetDisplaySystemSize(&UIScreen::Main(), width, height);
        EXPECT_EQ(width, kWidth) << c.what << ": the system buffer keeps the screen's size";
        // Nothing pending: a later present rebuilds nothing.
        PresentMainDisplayGLES();
        EXPECT_EQ(GetMainDisplaySurfaceChangeCountGLES(), changes + 1) << c.what;
    }
}
