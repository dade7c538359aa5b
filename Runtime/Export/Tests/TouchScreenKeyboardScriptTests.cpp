// The script keyboard's own checks: the selection it refuses, the platforms with a keyboard, the
// selection flags, and the short Open forms' defaults; the natives over the shell's keyboard.
#include "PlatformDependent/PlatformInput/PlatformKeyboard.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "StandIns/UIKit/Keyboard.h"

#include <string>
#include <vector>

using QuarnEngine::RangeInt;
using QuarnEngine::TouchScreenKeyboard;
using QuarnEngine::TouchScreenKeyboardType;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

// Adds nothing to the base fixture; it gives these tests their own suite name and is the base of
// the shell variant below.
class TouchScreenKeyboardScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(TouchScreenKeyboardScriptTest, SetSelectionRefusesRangesOutsideTheText)
{
    Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open(System::String::FromUtf8("abcd"));
    // The text has 4 characters: 2 + 3 = 5 runs past the end and raises, while 1 + 3 = 4 just
    // reaches it and passes.
    EXPECT_EQ(RaisedBy([&] { keyboard->set_selection(RangeInt{2, 3}); }).className, "ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { keyboard->set_selection(RangeInt{1, 3}); }).className, "") << "up to the end selects";
    // With the longer text neither range below runs past the end, as -1 + 2 = 1 and 3 - 1 = 2.
    // What is refused is the negative start or the negative length itself.
    keyboard->set_text(System::String::FromUtf8("a much longer text"));
    EXPECT_EQ(RaisedBy([&] { keyboard->set_selection(RangeInt{-1, 2}); }).className, "ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { keyboard->set_selection(RangeInt{3, -1}); }).className, "ArgumentOutOfRangeException");
    EXPECT_TRUE(TouchScreenKeyboard::get_isSupported()) << "this platform (8) has a keyboard";
    EXPECT_FALSE(TouchScreenKeyboard::get_isInPlaceEditingAllowed());
    EXPECT_FALSE(keyboard->get_canSetSelection());
    EXPECT_FALSE(keyboard->get_canGetSelection());
}

TEST_F(TouchScreenKeyboardScriptTest, TheShortOpenFormsAreNeitherAlertNorLimited)
{
    Ref<TouchScreenKeyboard> keyboard =
        TouchScreenKeyboard::Open(System::String::FromUtf8("x"), TouchScreenKeyboardType::EmailAddress, false, true);
    ScriptedKeyboard* shown = ScriptedKeyboard::Shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetOptions().keyboardType, static_cast<int32_t>(TouchScreenKeyboardType::EmailAddress));
    EXPECT_TRUE(shown->GetOptions().multiline);
    EXPECT_FALSE(shown->GetOptions().secure || shown->GetOptions().alert);
    EXPECT_EQ(shown->GetOptions().characterLimit, 0);
    keyboard =
        TouchScreenKeyboard::Open(System::String::FromUtf8("x"), TouchScreenKeyboardType::Default, true, false, true);
    shown = ScriptedKeyboard::Shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->GetOptions().secure && shown->GetOptions().autocorrection);
    EXPECT_FALSE(shown->GetOptions().alert);
    EXPECT_EQ(std::string(shown->GetPlaceholder().c_str()), "");
    keyboard->set_active(false);
}

namespace TouchScreenKeyboardScriptTestsLocal
{
// A shell keyboard that records what the natives ask of it and keeps one text and status.
std::vector<std::string> s_Calls;
std::string s_Text;
// 0 counts as an open keyboard, as isActive shows, and hide sets 3.
int32_t s_Status = 0;
// Builds the table of shell functions. The lambdas capture nothing and keep their state in the
// variables above, so the keyboards opened through the table share one text and one status.
ShellKeyboard RecordingShell()
{
    ShellKeyboard shell{};
    shell.open = [](int32_t type, int32_t autocorrection, bool multiline, bool secure, int32_t appearance,
                    const char* text, const char* placeholder, int32_t limit)
    {
        // Opening replaces the text and makes the status active again, whoever opened before. The
        // recorded line joins four values without spaces: 0111 means autocorrection off, multiline
        // and secure on, appearance 1.
        s_Text = text;
        s_Status = 0;
        s_Calls.push_back("open " + std::to_string(type) + " " + std::to_string(autocorrection) +
                          std::to_string(multiline) + std::to_string(secure) + std::to_string(appearance) + " " +
                          text + " " + placeholder + " " + std::to_string(limit));
    };
    shell.show = [] { s_Calls.push_back("show"); };
    shell.hide = []
    {
        s_Status = 3;
        s_Calls.push_back("hide");
    };
    // Not recorded, so setting the text leaves no entry in the expected call lists.
    shell.setText = [](const char* text) { s_Text = text; };
    shell.getText = [] { return core::string(s_Text.c_str(), kMemUtility); };
    shell.isActive = [] { return s_Status == 0; };
    shell.getStatus = [] { return s_Status; };
    shell.setInputHidden = [](bool hidden) { s_Calls.push_back("hidden " + std::to_string(hidden)); };
    shell.setCharacterLimit = [](int32_t limit) { s_Calls.push_back("limit " + std::to_string(limit)); };
    // Answers 1 and 2 whatever setSelection was given, so a read that returns these came from the
    // shell.
    shell.getSelection = [](int32_t* start, int32_t* length)
    {
        *start = 1;
        *length = 2;
    };
    shell.setSelection = [](int32_t start, int32_t length)
    { s_Calls.push_back("select " + std::to_string(start) + " " + std::to_string(length)); };
    return shell;
}

class ShellKeyboardScriptTest : public TouchScreenKeyboardScriptTest
{
protected:
    void SetUp() override
    {
        TouchScreenKeyboardScriptTest::SetUp();
        // Static because SetShellKeyboard receives a pointer: the table has to outlive this
        // function and be there for the whole test.
        static const ShellKeyboard shell = RecordingShell();
        SetShellKeyboard(&shell);
        s_Calls.clear();
    }
    void TearDown() override
    {
        SetShellKeyboard(nullptr);
        TouchScreenKeyboardScriptTest::TearDown();
    }
};
} // namespace TouchScreenKeyboardScriptTestsLocal

using TouchScreenKeyboardScriptTestsLocal::ShellKeyboardScriptTest;
using TouchScreenKeyboardScriptTestsLocal::s_Calls;

// With the shell's keyboard installed the natives reach it, not the stand-in: the settings as the
// constructor's record hands them over, one text and status for every script keyboard, the limit kept
// per record too, and a destroyed script keyboard leaving the on-screen one as it is.
TEST_F(ShellKeyboardScriptTest, TheNativesDriveTheShellsOneKeyboard)
{
    Ref<TouchScreenKeyboard> first = TouchScreenKeyboard::Open(System::String::FromUtf8("abcd"),
                                                               TouchScreenKeyboardType::EmailAddress, false, true, true,
                                                               true, System::String::FromUtf8("name"), 5);
    EXPECT_EQ(ScriptedKeyboard::Shown(), nullptr) << "the stand-in's keyboard stays closed";
    Ref<TouchScreenKeyboard> second = TouchScreenKeyboard::Open(System::String::FromUtf8("xy"));
    // The short form turns autocorrection on, hence 1000, and the two spaces after xy surround an
    // empty placeholder.
    ASSERT_EQ(s_Calls, (std::vector<std::string>{"open 7 0111 abcd name 5", "open 0 1000 xy  0"}));
    // Written through one script object and read through the other, which shows that the text is
    // the shell's.
    second->set_text(System::String::FromUtf8("Bridge"));
    EXPECT_EQ(first->get_text()->ToUtf8(), "Bridge");
    EXPECT_TRUE(first->get_active());
    first->set_characterLimit(3);
    EXPECT_EQ(first->get_characterLimit(), 3);
    EXPECT_EQ(second->get_characterLimit(), 0);
    TouchScreenKeyboard::set_hideInput(true);
    const RangeInt selection = first->get_selection();
    EXPECT_EQ(selection.start, 1);
    EXPECT_EQ(selection.length, 2);
    first->set_selection(RangeInt{2, 4});
    // A marker in the list: a hide caused by dropping the object would appear after it. The safe
    // point follows the reset so that the release is dealt with before the lists are compared.
    s_Calls.push_back("destroy");
    first.Reset();
    ScriptingReachSafePoint();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"open 7 0111 abcd name 5", "open 0 1000 xy  0", "limit 3",
                                                 "hidden 1", "select 2 4", "destroy"}))
        << "no hide when a script keyboard goes";
    second->set_active(false);
    EXPECT_EQ(static_cast<int32_t>(second->get_status()), 3);
    EXPECT_FALSE(second->get_active());
    // The setting is static, so it is put back for the tests that follow.
    TouchScreenKeyboard::set_hideInput(false);
}

TEST_F(ShellKeyboardScriptTest, AKeyboardWithoutItsRecordRaisesArgumentNull)
{
    Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open(System::String::FromUtf8("a"));
    // The record is kept aside and put back at the end, so the script object is let go with the
    // pointer it was opened with.
    void* record = keyboard->m_Ptr;
    keyboard->m_Ptr = nullptr;
    const ScriptAPIFixtures::Raised raised = RaisedBy([&] { keyboard->get_text(); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "_quarn_self");
    EXPECT_EQ(RaisedBy([&] { keyboard->get_status(); }).className, "ArgumentNullException");
    keyboard->m_Ptr = record;
}
