// Player runs with touch scripts: one turns the device from landscape to portrait and back (under
// auto-rotation the screen the scripts see follows, without it the screen stays as it was), one
// connects a second screen.
#include "Classes/PlayerShell.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/GlesHelper.h"
#include "PlatformDependent/PlatformDisplay/DisplayTable.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "ScriptAPI/Core/Screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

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
