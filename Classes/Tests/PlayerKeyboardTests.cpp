// The touch screen keyboard in the player, end to end in a child process: script code opens a
// keyboard once the menu is up, the touch script types "Bridge" on it and presses Done, and the script
// reads status done and the typed text.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace PlayerKeyboardTests
{
using namespace PlayerStartupTests;
using QuarnEngine::TouchScreenKeyboard;
using ScriptRuntime::Ref;

// The frame the script opens the keyboard in, the frames of the typing and of Done, and the checks'.
constexpr int kOpenFrame = 8;
constexpr int kTypeFrame = 20;
constexpr int kEditingFrame = 25;
constexpr int kDoneFrame = 30;
constexpr int kCheckFrame = 40;

int g_Frame = 0;
Ref<TouchScreenKeyboard> g_Keyboard;

void AfterRendering()
{
    ++g_Frame;
    if (g_Frame == kOpenFrame)
        g_Keyboard = TouchScreenKeyboard::Open(System::String::Empty());
    else if (g_Frame == kEditingFrame && g_Keyboard->get_status() != TouchScreenKeyboard::Status::Visible)
        FinishRun(3, ("the keyboard is not editing before Done: status " +
                      std::to_string(static_cast<int>(g_Keyboard->get_status())) + ", text \"" +
                      g_Keyboard->get_text()->ToUtf8() + "\"")
                         .c_str());
    else if (g_Frame == kCheckFrame)
    {
        if (g_Keyboard->get_status() != TouchScreenKeyboard::Status::Done)
            FinishRun(4, "Done did not end the edit with status done");
        const std::string text = g_Keyboard->get_text()->ToUtf8();
        if (text != "Bridge")
            FinishRun(5, ("the script read \"" + text + "\"").c_str());
        FinishRun(0);
    }
}

void StartTheMenu()
{
    CallAfterEachRendering(&AfterRendering);
    LoadFirstScene();
}

void RunTheKeyboard()
{
    NameRun("player keyboard");
    const std::string script = MakeRunFolder() + "/keyboard.touches";
    char lines[128];
    std::snprintf(lines, sizeof(lines), "%.3f keyboard type Bridge\n%.3f keyboard done\n", TouchScriptTime(kTypeFrame),
                  TouchScriptTime(kDoneFrame));
    std::ofstream(script) << "# typing on the keyboard the script opened, then its Done\n" << lines;
    RunPlayerUntilTheTestEnds({.options = {"-frames", "60", "-touchscript", script}, .loadFirstScene = &StartTheMenu});
}

TEST(PlayerKeyboard, TheTouchScriptTypesOnTheScriptsKeyboardAndDoneEndsTheEdit)
{
    EXPECT_EXIT(RunTheKeyboard(), testing::ExitedWithCode(0), "");
}
} // namespace PlayerKeyboardTests
