// The platform layer's keyboard glue: keys from the shell's view, the on-screen keyboard reached
// through the shell's interface (and its answers without one), the pasteboard and the debug alert.
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/PlatformInput/PlatformKeyboard.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PlatformKeyboardTestsLocal
{
// Gives each test a fresh input manager with the old input path on, and leaves no shell keyboard
// installed afterwards.
class PlatformKeyboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = Object::Produce<InputManager>();
        SetManagerInContext(kInputManagerSlot, m_Input);
        GetGUIEventManager().Clear();
        // The mode outlives a test, and the first one below ends with the old input manager off,
        // so it is set again each time.
        StartInput(false);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Input);
        GetGUIEventManager().Clear();
        // The module keeps only a pointer to the table, so it is cleared before another test can
        // reach this one's.
        SetShellKeyboard(nullptr);
    }
    InputManager* m_Input = nullptr;
};

// A shell keyboard that records what it is asked.
std::vector<std::string> s_Calls;
// Builds a full table whose actions each append one line to s_Calls and whose getters give fixed
// answers. Those answers (active, status 1, "typed", selection 2 and 3) differ from the ones given
// without a shell, so a test can tell which side replied. The lambdas capture nothing, as the
// plain function pointers require.
ShellKeyboard RecordingShell()
{
    ShellKeyboard shell{};
    shell.open = [](int32_t type, int32_t autocorrection, bool multiline, bool secure, int32_t appearance,
                    const char* text, const char* placeholder, int32_t limit)
    {
        // Multiline and secure are written without a space between them, so multiline on and
        // secure off reads "10".
        s_Calls.push_back("open " + std::to_string(type) + " " + std::to_string(autocorrection) + " " +
                          std::to_string(multiline) + std::to_string(secure) + " " + std::to_string(appearance) + " " +
                          text + " " + placeholder + " " + std::to_string(limit));
    };
    shell.show = [] { s_Calls.push_back("show"); };
    shell.hide = [] { s_Calls.push_back("hide"); };
    shell.setText = [](const char* text) { s_Calls.push_back(std::string("text ") + text); };
    shell.getText = [] { return core::string("typed", kMemUtility); };
    shell.isActive = [] { return true; };
    shell.getStatus = [] { return 1; };
    shell.setInputHidden = [](bool hidden) { s_Calls.push_back("hidden " + std::to_string(hidden)); };
    shell.setCharacterLimit = [](int32_t limit) { s_Calls.push_back("limit " + std::to_string(limit)); };
    shell.getSelection = [](int32_t* start, int32_t* length)
    {
        *start = 2;
        *length = 3;
    };
    shell.setSelection = [](int32_t start, int32_t length)
    { s_Calls.push_back("select " + std::to_string(start) + " " + std::to_string(length)); };
    return shell;
}
} // namespace PlatformKeyboardTestsLocal

using namespace PlatformKeyboardTestsLocal;

TEST_F(PlatformKeyboardTest, ViewKeysTypeCharactersForCodesUpTo127Only)
{
    // The two codes lie on either side of the 127 limit. Both queue a key-down event, but only 13
    // carries a character.
    SetKeyStateFromView(13, true);
    SetKeyStateFromView(300, true);
    EXPECT_EQ(std::string(m_Input->GetInputString().c_str()), "\r") << "13 appends one character, 300 none";
    GUIEventManager& queue = GetGUIEventManager();
    ASSERT_EQ(queue.GetEventCount(), 2u);
    EXPECT_EQ(queue.GetEventAt(0).keyCode, 13);
    EXPECT_EQ(queue.GetEventAt(1).keyCode, 300);
    EXPECT_EQ(queue.GetEventAt(1).character, 0);
    EXPECT_EQ(queue.GetEventAt(1).type, InputEventType::KeyDown);
    EXPECT_EQ(GetKeyCodeFromName("[7]"), StringToKey("[7]"));
    // Without this check, the comparison above would also pass if both lookups failed and gave 0.
    EXPECT_NE(GetKeyCodeFromName("[7]"), 0);

    // From here the queue and the typed text must stay exactly as they were: still 2 events and
    // one character.
    StartInput(true);
    SetKeyStateFromView('a', true);
    EXPECT_FALSE(m_Input->GetKey('a')) << "the old input manager off changes nothing";
    EXPECT_EQ(queue.GetEventCount(), 2u);
    EXPECT_EQ(std::string(m_Input->GetInputString().c_str()), "\r");
}

TEST_F(PlatformKeyboardTest, TheOnScreenKeyboardIsTheShellsAndReadsCanceledWithoutOne)
{
    // The part without a shell keyboard has to come first, while nothing is installed yet.
    KeyboardOnScreen record;
    KeyboardOpen(record, core::string("a", kMemUtility), 4, true, false, true, false, core::string("p", kMemUtility),
                 9);
    EXPECT_EQ(record.keyboardType, 4);
    EXPECT_FALSE(TakeKeyboardShowRequest()) << "no shell keyboard: nothing to show";
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_EQ(KeyboardGetStatus(), 2);
    EXPECT_TRUE(KeyboardGetText().empty());
    // Starts from -1 so that the zeros below prove the call wrote both values rather than leaving
    // them alone.
    int32_t start = -1, length = -1;
    KeyboardGetSelection(start, length);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 0);

    // Static because SetShellKeyboard keeps the pointer and TearDown uninstalls it only after this
    // function's locals are gone.
    static const ShellKeyboard shell = RecordingShell();
    SetShellKeyboard(&shell);
    s_Calls.clear();
    // Recorded as "open 2 0 10 1 abc name 5": type 2, autocorrection off, multiline on with secure
    // off, alert appearance 1, the two texts, then the limit.
    KeyboardOpen(record, core::string("abc", kMemUtility), 2, false, true, false, true,
                 core::string("name", kMemUtility), 5);
    EXPECT_TRUE(record.multiline && record.alert && !record.secure && !record.autocorrection);
    EXPECT_EQ(std::string(record.placeholder.c_str()), "name");
    EXPECT_EQ(record.characterLimit, 0) << "only the limit call writes the record's limit";
    EXPECT_TRUE(TakeKeyboardShowRequest());
    EXPECT_FALSE(TakeKeyboardShowRequest()) << "once";
    // The "show" in the expected list comes from this call, not from the open, which only raises
    // the request flag. Deactivating and KeyboardHide each add a "hide", hence two in a row.
    KeyboardSetActive(true);
    KeyboardSetActive(false);
    KeyboardHide();
    KeyboardSetCharacterLimit(record, 7);
    KeyboardSetSelection(1, 2);
    KeyboardSetHideInput(true);
    KeyboardSetText(core::string("new", kMemUtility));
    EXPECT_EQ(record.characterLimit, 7);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"open 2 0 10 1 abc name 5", "show", "hide", "hide", "limit 7",
                                                 "select 1 2", "hidden 1", "text new"}));
    EXPECT_EQ(std::string(KeyboardGetText().c_str()), "typed");
    EXPECT_EQ(KeyboardGetStatus(), 1);
    KeyboardGetSelection(start, length);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(length, 3);
    KeyboardDestroy(record);
    EXPECT_TRUE(record.placeholder.empty());
}

// Runs without the fixture, so no input manager or shell keyboard is set up for it.
TEST(PlatformKeyboard, ThePasteboardKeepsOneTextAndTheAlertAnswersAtOnce)
{
    SetClipboardText(core::string("copied", kMemUtility));
    EXPECT_EQ(std::string(GetClipboardText().c_str()), "copied");
    // Static so that the lambda can count without capturing, since the tick parameter is a plain
    // function pointer.
    static int s_Ticks = 0;
    ShowDebugAlert("You can attach a native debugger now if you want", [] { ++s_Ticks; });
    EXPECT_EQ(s_Ticks, 0) << "headless: \"Ok\" is answered before any wait";
    // The pasteboard text outlives the test, so it is left empty for the next one.
    SetClipboardText(core::string(kMemUtility));
}
