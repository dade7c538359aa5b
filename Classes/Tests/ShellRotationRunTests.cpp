// A player run whose touch script turns the device from landscape to portrait and back: under
// auto-rotation the screen the scripts see follows, without it the screen stays as it was.
#include "Classes/PlayerShell.h"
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
