// Player runs with touch scripts: one turns the device from landscape to portrait and back (under
// auto-rotation the screen the scripts see follows, without it the screen stays as it was), one
// connects a second screen; and runs in each graphics threading mode asking the main display for
// another rendering resolution.
#include "Classes/PlayerShell.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/GlesHelper.h"
#include "PlatformDependent/PlatformDisplay/DisplayTable.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/SetupPlatformGLESContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "ScriptAPI/Core/Screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace ShellRotationRunTests
{
using namespace PlayerStartupTests;

constexpr int kPortraitFrame = 10;
constexpr int kLandscapeFrame = 20;
constexpr int kLastFrame = 30;
bool g_AutoRotate = false;
int g_Frame = 0;

// The screen as a script reads it: its orientation (the screen manager's, which Screen.orientation
// answers) and Screen.width and height.
void ExpectScreen(int32_t orientation, int32_t width, int32_t height)
{
    const int32_t seen = GetScreenManager().GetScreenOrientation();
    const int32_t seenWidth = QuarnEngine::Screen::get_width();
    const int32_t seenHeight = QuarnEngine::Screen::get_height();
    if (seen != orientation || seenWidth != width || seenHeight != height)
    {
        char why[160];
        snprintf(why, sizeof(why), "frame %d: orientation %d, %d x %d; expected %d, %d x %d", g_Frame, seen, seenWidth,
                 seenHeight, orientation, width, height);
        FinishRun(1, why);
    }
}

void AfterRendering()
{
    ++g_Frame;
    const bool turned = g_AutoRotate && g_Frame >= kPortraitFrame && g_Frame < kLandscapeFrame;
    if (turned)
        ExpectScreen(1, kHeadlessHeight, kHeadlessWidth);
    else
        ExpectScreen(3, kHeadlessWidth, kHeadlessHeight);
    if (g_Frame == kLastFrame)
        FinishRun(0);
}

void StartTheScene()
{
    CallAfterEachRendering(&AfterRendering);
    LoadFirstScene();
    if (g_AutoRotate)
        GetScreenManager().RequestOrientation(kScreenOrientationAutoRotation);
}

void RunTurning(bool autoRotate)
{
    NameRun(autoRotate ? "rotation under auto-rotation" : "rotation without auto-rotation");
    g_AutoRotate = autoRotate;
    const std::string script = MakeRunFolder() + "/turn.touches";
    // The shell turns the view before the frame whose touches a line's time names, so a line is
    // written for the frame after the one that first shows the turn.
    char lines[128];
    snprintf(lines, sizeof(lines), "%.6f orient 1\n%.6f orient 5\n%.6f orient 3\n", TouchScriptTime(kPortraitFrame + 1),
             TouchScriptTime(kPortraitFrame + 2), TouchScriptTime(kLandscapeFrame + 1));
    std::ofstream(script) << lines;
    RunPlayerUntilTheTestEnds({.options = {"-frames", "40", "-touchscript", script}, .loadFirstScene = &StartTheScene});
}

TEST(ShellRotationRun, TheScreenFollowsTheDeviceOnlyUnderAutoRotation)
{
    EXPECT_EXIT(RunTurning(true), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(RunTurning(false), testing::ExitedWithCode(0), "");
}
} // namespace ShellRotationRunTests

namespace ShellOpenURLRunTests
{
using namespace PlayerStartupTests;

TEST(ShellOpenURLRun, TheOptionDeliversOneOpenURLEventAfterTheStartAndBeforeTheFrames)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const ProcessResult result = RunCommand(player.Command() + " -frames 2 -openurl quarn://level/2");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const size_t active = result.output.find("-> applicationDidBecomeActive()");
    const size_t opened = result.output.find("Open URL event: quarn://level/2\n");
    const size_t frames = result.output.find("Frames run: 2");
    ASSERT_NE(opened, std::string::npos) << result.output;
    EXPECT_LT(active, opened);
    EXPECT_LT(opened, frames);
    EXPECT_EQ(result.output.find("Open URL event:", opened + 1), std::string::npos) << "once";
}
} // namespace ShellOpenURLRunTests

namespace ShellScreenRunTests
{
using namespace PlayerStartupTests;

constexpr int kConnectFrame = 5;
constexpr int kCheckFrame = 15;
int g_Frame = 0;

// An external screen connected by the touch script: the engine lists it beside the main screen, its
// connection builds a surface of its own size, and the main screen the scripts see is unchanged.
void AfterRendering()
{
    if (++g_Frame != kCheckFrame)
        return;
    const DisplayRecord* external = GetDisplayInfo(1);
    const dynamic_array<UIScreen*> screens = UIScreen::Screens();
    const DisplayConnection* connection = screens.size() == 2 ? DisplayManager::Instance().Display(screens[1]) : nullptr;
    char why[200];
    snprintf(why, sizeof(why), "displays %u, external %d x %d, surface %d, main screen %d x %d", GetDisplayCount(),
             external != nullptr ? external->m_RenderingWidth : 0, external != nullptr ? external->m_RenderingHeight : 0,
             connection != nullptr && connection->GetSurfaceGLES() != nullptr, QuarnEngine::Screen::get_width(),
             QuarnEngine::Screen::get_height());
    const bool listed = GetDisplayCount() == 2 && external != nullptr && external->m_RenderingWidth == 1920 &&
                        external->m_RenderingHeight == 1080;
    const bool built = connection != nullptr && connection->GetSurfaceGLES() != nullptr &&
                       connection->GetSurfaceGLES()->systemFramebuffer != 0;
    const bool mainKept =
        QuarnEngine::Screen::get_width() == kHeadlessWidth && QuarnEngine::Screen::get_height() == kHeadlessHeight;
    FinishRun(listed && built && mainKept ? 0 : 1, why);
}

void StartTheScene()
{
    CallAfterEachRendering(&AfterRendering);
    LoadFirstScene();
}

void RunWithASecondScreen()
{
    NameRun("a second screen");
    const std::string script = MakeRunFolder() + "/screen.touches";
    char lines[64];
    snprintf(lines, sizeof(lines), "%.6f screen connect 1920 1080\n", TouchScriptTime(kConnectFrame));
    std::ofstream(script) << lines;
    RunPlayerUntilTheTestEnds({.options = {"-frames", "30", "-touchscript", script}, .loadFirstScene = &StartTheScene});
}

TEST(ShellScreenRun, AConnectedScreenIsListedAndBuiltBesideTheMainOne)
{
    EXPECT_EXIT(RunWithASecondScreen(), testing::ExitedWithCode(0), "");
}
} // namespace ShellScreenRunTests

namespace ShellResolutionRunTests
{
using namespace PlayerStartupTests;

constexpr int kRequestFrame = 8;
constexpr int kShotFrame = kRequestFrame + 2;
constexpr int kLastFrame = kShotFrame + 1;
constexpr int32_t kRequestedWidth = kHeadlessWidth / 2;
constexpr int32_t kRequestedHeight = kHeadlessHeight / 2;
int g_Frame = 0;
std::string g_Shot;

void Expect(bool holds, const char* what)
{
    if (holds)
        return;
    int32_t width = 0, height = 0, systemWidth = 0, systemHeight = 0;
    GetDisplayRenderingSize(&UIScreen::Main(), width, height);
    GetDisplaySystemSize(&UIScreen::Main(), systemWidth, systemHeight);
    const MainDisplaySurfaceGLES device = GetMainDisplaySurfaceGLES();
    char why[240];
    snprintf(why, sizeof(why), "frame %d: %s (rendering %d x %d, system %d x %d, device %d x %d)", g_Frame, what, width,
             height, systemWidth, systemHeight, device.width, device.height);
    FinishRun(1, why);
}

// The back buffer as the main thread's graphics device reports it.
void ExpectBackBuffer(int32_t width, int32_t height, const char* what)
{
    const RenderSurfaceBase* back = GetGfxDevice().GetBackBufferColorSurface().object;
    Expect(back != nullptr && back->width == width && back->height == height, what);
}

// The main display asked for half the screen while a frame is recorded: nothing changes before that
// frame's present, the next frame is drawn at the asked size by the device and shown at the screen's.
void AfterRendering()
{
    ++g_Frame;
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    Expect(main != nullptr && main->GetSurfaceGLES() != nullptr, "no main surface");
    int32_t width = 0, height = 0, systemWidth = 0, systemHeight = 0;
    if (g_Frame == kRequestFrame)
    {
        main->RequestRenderingResolution(CGSize{kRequestedWidth, kRequestedHeight});
        GetDisplayRenderingSize(&UIScreen::Main(), width, height);
        Expect(width == kHeadlessWidth && height == kHeadlessHeight, "the request took effect before the present");
        ExpectBackBuffer(kHeadlessWidth, kHeadlessHeight, "the device's back buffer changed before the present");
        return;
    }
    if (g_Frame < kRequestFrame + 1)
        return;
    // The device's thread has presented every frame before this one.
    GetGfxDevice().FinishRendering();
    GetDisplayRenderingSize(&UIScreen::Main(), width, height);
    GetDisplaySystemSize(&UIScreen::Main(), systemWidth, systemHeight);
    Expect(width == kRequestedWidth && height == kRequestedHeight, "the target is not the requested size");
    Expect(systemWidth == kHeadlessWidth && systemHeight == kHeadlessHeight, "the system buffer changed size");
    uint32_t targetFramebuffer = 0, engineFramebuffer = 0;
    main->ReadSurface([&](const QuarnDisplaySurfaceGLES& s) {
        targetFramebuffer = s.targetFramebuffer;
        engineFramebuffer = EngineFramebufferGLES(s);
    });
    const MainDisplaySurfaceGLES device = GetMainDisplaySurfaceGLES();
    Expect(device.width == kRequestedWidth && device.height == kRequestedHeight && targetFramebuffer != 0 &&
               device.framebuffer == engineFramebuffer,
           "the device does not draw into the target");
    // The main thread's device (the threaded client in -force-gfx-mt) follows the rebuild.
    ExpectBackBuffer(kRequestedWidth, kRequestedHeight, "the device's back buffer is not the requested size");
    if (g_Frame < kLastFrame)
        return;
    int32_t shotWidth = 0, shotHeight = 0;
    const std::vector<uint8_t> rgb = ReadRgb(g_Shot, shotWidth, shotHeight);
    Expect(!rgb.empty() && shotWidth == kHeadlessWidth && shotHeight == kHeadlessHeight,
           "the saved frame is not the screen's size");
    FinishRun(0);
}

void StartTheScene()
{
    CallAfterEachRendering(&AfterRendering);
    LoadFirstScene();
}

void RunWithARequest(const char* mode)
{
    NameRun(mode);
    g_Shot = MakeRunFolder() + "/shot.png";
    RunPlayerUntilTheTestEnds({.options = {mode, "-frames", "30", "-screenshot", std::to_string(kShotFrame), g_Shot},
                               .loadFirstScene = &StartTheScene});
}

TEST(ShellResolutionRun, TheMainDisplaysRequestTakesEffectAfterTheNextPresentInEveryThreadingMode)
{
    for (const char* mode : {"-force-gfx-direct", "-force-gfx-st", "-force-gfx-mt"})
        EXPECT_EXIT(RunWithARequest(mode), testing::ExitedWithCode(0), "") << mode;
}
} // namespace ShellResolutionRunTests
