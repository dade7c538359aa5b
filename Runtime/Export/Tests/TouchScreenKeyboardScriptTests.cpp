// The script keyboard's own checks: the selection it refuses, the platforms with a keyboard, the
// selection flags, and the short Open forms' defaults.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "StandIns/UIKit/Keyboard.h"

using QuarnEngine::RangeInt;
using QuarnEngine::TouchScreenKeyboard;
using QuarnEngine::TouchScreenKeyboardType;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

class TouchScreenKeyboardScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(TouchScreenKeyboardScriptTest, SetSelectionRefusesRangesOutsideTheText)
{
    Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open(System::String::FromUtf8("abcd"));
    EXPECT_EQ(RaisedBy([&] { keyboard->set_selection(RangeInt{2, 3}); }).className, "ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { keyboard->set_selection(RangeInt{1, 3}); }).className, "") << "up to the end selects";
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
