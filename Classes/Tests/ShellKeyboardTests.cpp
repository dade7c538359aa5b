// The shell's on-screen keyboard (its delegate over the text editors) and the hardware keyboard's
// key commands.
#include "Classes/UI/KeyCommands.h"
#include "Classes/UI/Keyboard.h"
#include "Runtime/Input/KeyNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ShellKeyboardTestsLocal
{
// Copies by explicit length, so a zero byte inside the text takes part in the comparison and does
// not cut it short.
std::string Str(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

// Gives each test a fresh keyboard delegate. The delegate reads its view, DPI and clock through
// hooks into the fixture, so a test moves time or changes the density by assigning m_Now or m_DPI
// before the call that should see it.
class ShellKeyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An instance that already exists was made with other hooks, so it goes first. The new
        // hooks must then be handed over before Initialize, because they apply to the next
        // instance made.
        KeyboardDelegate::DestroyInstance();
        KeyboardDelegateHooks hooks;
        hooks.mainView = [this] { return &m_Main; };
        hooks.screenDPI = [this] { return m_DPI; };
        hooks.now = [this] { return m_Now; };
        hooks.textChanged = [this](const core::string& text) { m_Texts.push_back(Str(text)); };
        hooks.statusChanged = [this](int32_t status) { m_Statuses.push_back(status); };
        KeyboardDelegate::SetHooksForNextInstance(hooks);
        KeyboardDelegate::Initialize();
    }
    // The hooks capture this, so the delegate has to go before the fixture's members do.
    void TearDown() override { KeyboardDelegate::DestroyInstance(); }

    KeyboardDelegate& Keyboard() { return KeyboardDelegate::Instance(); }
    // Opens and shows in one step, always with the same name and flags. A test varies the text,
    // the keyboard type (0 for the ordinary line, 4 for the number pad), the editor and the limit.
    void Open(const char* text, int32_t type, bool multiline, int32_t limit)
    {
        ShellKeyboardCalls::KeyboardOpen(type, 0, multiline, false, 0, text, "name", limit);
        ShellKeyboardCalls::KeyboardShow();
    }

    UIView m_Main{UIScreen::Main().Bounds()};
    // Below the 300 DPI threshold, so the multi-line editor takes its taller height unless a test
    // raises this.
    int32_t m_DPI = 163;
    // Seconds. Time stands still until a test adds to it, and a delayed call also needs
    // RunDelayedCalls to run.
    double m_Now = 100.0;
    // One entry per textChanged call, so its size tells whether an edit was reported as well as
    // made.
    std::vector<std::string> m_Texts;
    // Collects across several Opens in one test: 0 while editing, 1 after done, 2 after cancel.
    std::vector<int32_t> m_Statuses;
};
} // namespace ShellKeyboardTestsLocal

using namespace ShellKeyboardTestsLocal;

// The limit counts what remains after the selection is replaced. With "abcde", limit 5 and two
// characters selected, three stay and two of "XYZ" fit, giving "aXYde". When nothing fits, the
// text stays as it was.
TEST_F(ShellKeyboard, TheCharacterLimitKeepsWhatFitsAndRefusesTheChange)
{
    struct Case
    {
        const char* text;
        // Zero and negative values both mean no limit.
        int32_t limit;
        // Location and length; a length of 0 is a caret, so the typed text is inserted and
        // replaces nothing.
        NSRange selection;
        const char* typed;
        const char* expected;
        bool reported; // the change went through the editor (not written by the limit)
    };
    const Case cases[] = {
        {"abcd", 5, {4, 0}, "xyz", "abcdx", false},
        {"abcde", 5, {1, 2}, "XYZ", "aXYde", false},
        {"abcde", 5, {5, 0}, "xyz", "abcde", false},
        {"abcd", 0, {4, 0}, "xyz", "abcdxyz", true},
        {"abcd", -3, {4, 0}, "xyz", "abcdxyz", true},
        {"abcdefg", 5, {0, 3}, "x", "xdefg", true}, // shortening text over the limit is let through
    };
    for (const Case& c : cases)
    {
        // Cleared before Open and not after it, so the exact count below also shows that opening
        // with a text reports no change.
        m_Texts.clear();
        Open(c.text, 0, false, c.limit);
        Keyboard().TextField().SetSelectedRange(c.selection);
        Keyboard().TextField().InsertText(core::string(c.typed, kMemUtility));
        EXPECT_EQ(Str(Keyboard().GetText()), c.expected) << c.text << " limit " << c.limit;
        EXPECT_EQ(m_Texts.size(), c.reported ? 1u : 0u) << c.text << " limit " << c.limit;
    }
}

// Runs the same edit twice, ended once by Cancel and once by return, with the fixture's status
// list carrying over both rounds.
TEST_F(ShellKeyboard, CancelRestoresTheOpeningTextAndDoneKeepsTheEditedOne)
{
    Open("bridge", 0, false, 0);
    EXPECT_EQ(ShellKeyboardCalls::KeyboardGetStatus(), 0);
    EXPECT_TRUE(ShellKeyboardCalls::KeyboardIsActive());
    // No selection is set, so the later result "bridges" also shows that the caret starts at the
    // end of the opening text.
    Keyboard().TextField().InsertText(core::string("s", kMemUtility));
    ASSERT_TRUE(Keyboard().FieldToolbar().Press(UIBarButtonKind::Cancel));
    EXPECT_EQ(ShellKeyboardCalls::KeyboardGetStatus(), 2);
    EXPECT_EQ(Str(ShellKeyboardCalls::KeyboardGetText()), "bridge");
    ShellKeyboardCalls::KeyboardHide();
    EXPECT_EQ(ShellKeyboardCalls::KeyboardGetStatus(), 2) << "losing focus after a cancel keeps it";

    Open("bridge", 0, false, 0);
    Keyboard().TextField().InsertText(core::string("s", kMemUtility));
    // In the single-line field return ends editing as done does; the multi-line editor takes it as
    // a line break instead.
    Keyboard().TextField().PressReturn();
    EXPECT_EQ(ShellKeyboardCalls::KeyboardGetStatus(), 1);
    EXPECT_EQ(Str(ShellKeyboardCalls::KeyboardGetText()), "bridges");
    // Each Open reports 0 and each ending its own status once. The KeyboardHide after the cancel
    // added no entry, otherwise there would be a fifth.
    EXPECT_EQ(m_Statuses, (std::vector<int32_t>{0, 2, 0, 1}));

    // The editor resigns only after the delayed hide.
    EXPECT_TRUE(Keyboard().TextField().IsFirstResponder());
    // Just past the hide's delay. Moving the clock alone does nothing; RunDelayedCalls compares it
    // with the due time and then resigns the editor and detaches the edit view.
    m_Now += 0.06;
    Keyboard().RunDelayedCalls();
    EXPECT_FALSE(Keyboard().TextField().IsFirstResponder());
    EXPECT_EQ(Keyboard().EditView()->Superview(), nullptr);
    EXPECT_FALSE(ShellKeyboardCalls::KeyboardIsActive()) << "the system keyboard went";
}

// Asking for hidden input is only a request: the number pad refuses it and keeps its line and
// default return key, while the ordinary keyboard hides the line and turns return into Done.
TEST_F(ShellKeyboard, HiddenInputHidesTheLineOnlyForKeyboardsThatAllowIt)
{
    ShellKeyboardCalls::KeyboardSetInputHidden(true);
    Open("12", 4, false, 0);
    EXPECT_FALSE(Keyboard().IsInputHidden()) << "number pad";
    EXPECT_EQ(Keyboard().TextField().returnKeyType, kUIReturnKeyDefault);
    EXPECT_FALSE(Keyboard().EditViewHidden());

    // Asked for again, so the second half does not depend on whether the number pad's refusal left
    // the request standing.
    ShellKeyboardCalls::KeyboardSetInputHidden(true);
    Open("abcdef", 0, false, 0);
    EXPECT_TRUE(Keyboard().IsInputHidden());
    EXPECT_EQ(Keyboard().TextField().returnKeyType, kUIReturnKeyDone);
    EXPECT_TRUE(Keyboard().EditViewHidden());

    // The shadow selection takes the typing while the line is hidden.
    ShellKeyboardCalls::KeyboardSetSelection(1, 2);
    // Start from values no selection can have, so a call that wrote nothing would fail the checks.
    int32_t start = -1, length = -1;
    ShellKeyboardCalls::KeyboardGetSelection(&start, &length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 2);
    // The selection at 1 with length 2 covers "bc" of "abcdef". One character replaces both,
    // giving "aXdef", and the caret lands behind it at 1 + 1 = 2 with length 0.
    Keyboard().TextField().InsertText(core::string("X", kMemUtility));
    EXPECT_EQ(Str(Keyboard().GetText()), "aXdef");
    ShellKeyboardCalls::KeyboardGetSelection(&start, &length);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(length, 0);
}

TEST_F(ShellKeyboard, AKeyboardLeavingTheViewHidesTheEditViewUnlessRotating)
{
    Open("a", 0, false, 0);
    const double height = m_Main.bounds.size.height;
    ASSERT_FALSE(Keyboard().EditViewHidden());
    EXPECT_GT(Keyboard().QueryArea().size.height, 0.0);
    // The toolbar, 40 points high, rests on a keyboard 216 points high. In a view 568 points high
    // its top would be at 312.
    EXPECT_EQ(Keyboard().FieldToolbar().frame.origin.y, height - 216.0 - 40.0);
    // Starts exactly at the view's bottom edge, so the keyboard no longer overlaps the view at
    // all.
    const CGRect below{{0.0, height}, {m_Main.bounds.size.width, 216.0}};

    // Until FinishReorientation, a keyboard frame outside the view is taken as part of the turn,
    // and both the edit view and the reported area stay.
    KeyboardDelegate::StartReorientation();
    PostKeyboardNotification(kUIKeyboardDidChangeFrameNotification, below);
    EXPECT_FALSE(Keyboard().EditViewHidden()) << "rotating";
    EXPECT_GT(Keyboard().QueryArea().size.height, 0.0);
    KeyboardDelegate::FinishReorientation();

    // The same notification with the same frame as before, so the different outcome comes from the
    // finished reorientation alone.
    PostKeyboardNotification(kUIKeyboardDidChangeFrameNotification, below);
    EXPECT_TRUE(Keyboard().EditViewHidden());
    const CGRect area = Keyboard().QueryArea();
    EXPECT_EQ(area.size.width, 0.0);
    EXPECT_EQ(area.size.height, 0.0);
}

// The threshold is strict: 326 gives 75 points, while 300 itself still gives 100.
TEST_F(ShellKeyboard, TheMultiLineEditorIs75PointsHighAbove300DPIElse100)
{
    for (const auto& [dpi, expected] : {std::pair{326, 75.0}, std::pair{300, 100.0}, std::pair{163, 100.0}})
    {
        // Set before Open, since the hook answers with whatever the field holds when the delegate
        // asks.
        m_DPI = dpi;
        Open("lines", 0, true, 0);
        PostKeyboardNotification(kUIKeyboardWillShowNotification,
                                 CGRect{{0.0, m_Main.bounds.size.height - 216.0}, {m_Main.bounds.size.width, 216.0}});
        EXPECT_EQ(Keyboard().TextView().frame.size.height, expected) << dpi;
        EXPECT_EQ(Keyboard().TextView().inputAccessoryView, &Keyboard().ViewToolbar());
        Keyboard().TextView().PressReturn();
        EXPECT_EQ(Str(Keyboard().GetText()), "lines\n") << "return breaks the line";
        ASSERT_TRUE(Keyboard().ViewToolbar().Press(UIBarButtonKind::Done));
        // Lets the pending hide of this round run, so that it cannot reach the editor opened by
        // the next one.
        m_Now += 1.0;
        Keyboard().RunDelayedCalls();
    }
}

namespace ShellKeyboardTestsLocal
{
// Drives the process-wide key command handler with a test clock and records what it reports. The
// handler outlives each test, so its hooks are set and taken back around every one.
class KeyCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A code of 0 for "a" means the key name map is not built. The fixture remembers whether
        // it built the map and cleans up only then, leaving a map that was already there
        // untouched.
        m_BuiltNames = StringToKey("a") == 0;
        if (m_BuiltNames)
            BuildKeyNameMap();
        KeyCommandHooks hooks;
        // Stores a press as 1 and a release as 0, so a whole sequence compares as a list of pairs.
        hooks.reportKey = [this](int32_t code, bool down) { m_Keys.push_back({code, down ? 1 : 0}); };
        hooks.now = [this] { return m_Now; };
        hooks.onScreenKeyboardEditing = [this] { return m_Editing; };
        HardwareKeyCommands::Instance().SetHooks(hooks);
    }
    void TearDown() override
    {
        // Empty hooks replace those that capture this, which would otherwise point at a destroyed
        // fixture.
        HardwareKeyCommands::Instance().SetHooks(KeyCommandHooks());
        if (m_BuiltNames)
            CleanupKeyNameMap();
    }
    static UIKeyCommand Command(const char* input, uint32_t flags = 0)
    {
        UIKeyCommand command;
        command.input = input;
        command.modifierFlags = flags;
        return command;
    }

    bool m_BuiltNames = false;
    bool m_Editing = false;
    double m_Now = 10.0;
    std::vector<std::pair<int32_t, int32_t>> m_Keys;
};
} // namespace ShellKeyboardTestsLocal

TEST_F(KeyCommands, AHeldKeyIsOnePressAndAReleaseHalfASecondAfterItsLastRepeat)
{
    HardwareKeyCommands& keys = HardwareKeyCommands::Instance();
    keys.HandleCommand(Command("a"));
    m_Now += 0.3;
    keys.HandleCommand(Command("a"));
    m_Now += 0.4;
    keys.ProcessKeyboard();
    EXPECT_EQ(m_Keys, (std::vector<std::pair<int32_t, int32_t>>{{'a', 1}})) << "0.4 s after the repeat";
    m_Now += 0.11;
    keys.ProcessKeyboard();
    EXPECT_EQ(m_Keys, (std::vector<std::pair<int32_t, int32_t>>{{'a', 1}, {'a', 0}}));
    EXPECT_FALSE(keys.IsHeld('a'));
}

TEST_F(KeyCommands, InputsAndModifiersNameTheirKeys)
{
    // A local that is not static, so StringToKey runs after SetUp has made sure of the name map. A
    // modifier can outweigh the character: "A" with shift reports left shift, and "7" is the
    // keypad's key with the numeric pad flag but plain 55 without it.
    const struct
    {
        const char* input;
        uint32_t flags;
        int32_t expected;
    } cases[] = {
        {"A", UIKeyModifier::kShift, StringToKey("left shift")},
        {"7", UIKeyModifier::kNumericPad, StringToKey("[7]")},
        {"7", 0, 55},
        {"\r", UIKeyModifier::kNumericPad, StringToKey("enter")},
        {kUIKeyInputLeftArrow, 0, StringToKey("left")},
        {kUIKeyInputEscape, 0, StringToKey("escape")},
        {"", UIKeyModifier::kCommand, StringToKey("left cmd")},
        {"\xC3\xA9", 0, 0}, // a character beyond 127 is still reported, as code 0
    };
    for (const auto& c : cases)
    {
        m_Keys.clear();
        // The hooks are filled by position: the first reports the key, the fourth is the clock and
        // the fifth tells whether the on-screen keyboard edits. The two between are left empty.
        HardwareKeyCommands::Instance().SetHooks(KeyCommandHooks{[this](int32_t code, bool down) {
                                                                     m_Keys.push_back({code, down ? 1 : 0});
                                                                 },
                                                                 {},
                                                                 {},
                                                                 [this] { return m_Now; },
                                                                 [] { return false; }});
        HardwareKeyCommands::Instance().HandleCommand(Command(c.input, c.flags));
        // Exactly one press is expected, and no release, because ProcessKeyboard never runs here.
        // The two-byte character also counts once, not once per byte.
        EXPECT_EQ(m_Keys, (std::vector<std::pair<int32_t, int32_t>>{{c.expected, 1}})) << c.input;
    }
}

TEST_F(KeyCommands, NoCommandsAreOfferedWhileTheOnScreenKeyboardEdits)
{
    m_Editing = true;
    // The answer while editing is null, not an empty list, so a caller has to test the pointer
    // first.
    EXPECT_EQ(HardwareKeyCommands::Instance().KeyCommands(), nullptr);
    m_Editing = false;
    const dynamic_array<UIKeyCommand>* commands = HardwareKeyCommands::Instance().KeyCommands();
    ASSERT_NE(commands, nullptr);
    // Fixes the size before the entries are indexed; the last one used is 125. The checks below
    // also pin positions, so adding or moving an entry shifts them.
    ASSERT_EQ(commands->size(), 126u);
    EXPECT_EQ(Str((*commands)[35].input), "\\");
    EXPECT_EQ(Str((*commands)[72].input), "\\") << "the backslash twice";
    EXPECT_EQ((*commands)[73].modifierFlags, UIKeyModifier::kNumericPad);
    EXPECT_EQ((*commands)[125].modifierFlags, UIKeyModifier::kCommand);
}
