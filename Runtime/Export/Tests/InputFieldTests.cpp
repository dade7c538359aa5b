// The input field: the content-type presets and what its setters store, editing by key events (a table
// of field, text, selection and key against text, indices and events) with the built-in validations,
// the touch keyboard's frames (opening at the late update after a tap, typed text filtered back into
// the keyboard, return, cancel, read-only), the displayed label and its window, the caret object, the
// blinking and the drag that scrolls, and a field without its text component.
#include "Runtime/Export/Tests/UIControlFixture.h"
#include "Runtime/Export/Tests/UITextFixture.h"

#include "Runtime/BaseClasses/Serialize/EndOfFrameRetirement.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "StandIns/UIKit/Keyboard.h"

#include <string>
#include <thread>
#include <vector>

namespace InputFieldTests
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::UI::InputField;
using QuarnEngine::UI::Text;
using ScriptRuntime::Ref;
using ContentType = InputField::ContentType;
using LineType = InputField::LineType;
using Validation = InputField::CharacterValidation;
using KeyboardType = QuarnEngine::TouchScreenKeyboardType;

// Exercises the input field along two routes. With the desktop platform set, key events passed to
// ProcessEvent edit the text directly; otherwise a scripted touch keyboard holds the text, and the
// field picks up typing, return and cancel at its late update. Activation is a request that takes
// effect at the next late update, so the tests go through Activate or Late before they look at the
// focus. The events of all fields in a test land in m_Changed and m_Ended, and the drawn label and
// caret are read back after a canvas pass.
constexpr int32_t kDesktopPlatform = 2;

// Reaches the protected LateUpdate: the pointer is formed through this derived class but has the
// type of an InputField member, so it can be called on a field that is not a Hook.
struct Hook : InputField
{
    static void Late(InputField& field)
    {
        void (InputField::*late)() = &Hook::LateUpdate;
        (field.*late)();
    }
};

class InputFieldTest : public UIControlTests::UIControlFixture
{
protected:
    InputFieldTest() : UIControlFixture({"QuarnEngine.TextRenderingModule.dll"}) {}
    void SetUp() override
    {
        UIControlFixture::SetUp();
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();
        // The callback passes the native objects made for the font to Keep, so the fixture looks
        // after them.
        m_Font =
            WrapperOf<QuarnEngine::Font>(&UITextTests::MakeDynamicFont(16, [this](::Object* made) { Keep(made); }));
    }
    void TearDown() override
    {
        // The platform override outlasts a test, so it is cleared even where a test has not set
        // one.
        ClearScriptPlatformForTesting();
        // Runs the rebuilds still queued while the fields and their font are alive.
        QuarnEngine::Canvas::SendWillRenderCanvases();
        // The fields go before the font their labels use, while playing: a label leaves the font
        // tracker as it is disabled, which it cannot once the font is gone.
        for (const Ref<QuarnEngine::GameObject>& field : m_Fields)
            if (field)
                QuarnEngine::Object::DestroyImmediate(field);
        // Lets go of the script references before the base fixture is taken down.
        m_Fields.clear();
        UIControlFixture::TearDown();
    }

    // A field of the size with its text filling it, and the events it raised.
    Ref<InputField> MakeField(Vector2 size = Vector2{400, 40}, bool withText = true)
    {
        Ref<QuarnEngine::GameObject> object = Placed("Field", {}, Rect{0, 0, size.x, size.y});
        // Recorded at once, so a field is cleaned up even when its test stops at a failed
        // assertion. Fields a test has destroyed itself are skipped in TearDown.
        m_Fields.push_back(object);
        Ref<InputField> field = object->AddComponent<InputField>();
        // Without this part the field has no text component, which is the setup of the last test.
        if (withText)
        {
            Ref<QuarnEngine::GameObject> label = Filling("Text", object);
            label->AddComponent<QuarnEngine::CanvasRenderer>();
            Ref<Text> text = label->AddComponent<Text>();
            // The label has its font before the field takes it over and begins to update it.
            text->set_font(m_Font);
            field->set_textComponent(text);
        }
        // The listeners append to the fixture's own lists, so several fields in one test share
        // them and a test clears them where it counts anew. They capture this, which holds because
        // the fields are destroyed in TearDown, before the fixture goes.
        field->get_onValueChanged()->AddListener(System::Action<System::String*>::FromLambda(
            [this](System::String* text) { m_Changed.push_back(text->ToUtf8()); }));
        field->get_onEndEdit()->AddListener(System::Action<System::String*>::FromLambda(
            [this](System::String* text) { m_Ended.push_back(text->ToUtf8()); }));
        return field;
    }
    // A key-down event with just a character set, as for typed text. Commands such as backspace
    // are made by Key from a description instead.
    static Ref<QuarnEngine::Event> Character(char16_t c)
    {
        Ref<QuarnEngine::Event> e = ScriptRuntime::New<QuarnEngine::Event>();
        e->set_type(QuarnEngine::EventType::KeyDown);
        e->set_character(c);
        return e;
    }
    // In the descriptions a leading # stands for shift and ^ for control, so "#home" is shift with
    // home and "^x" is the cut command.
    static Ref<QuarnEngine::Event> Key(const char* description)
    {
        return QuarnEngine::Event::KeyboardEvent(System::String::FromUtf8(description));
    }
    static std::string TextOf(const Ref<InputField>& field) { return field->get_text()->ToUtf8(); }
    static std::string Shown(const Ref<InputField>& field) { return field->get_textComponent()->get_text()->ToUtf8(); }
    // A tap's activation and the frame after it, on this platform.
    void Activate(const Ref<InputField>& field)
    {
        // This call alone gives no focus: the late update inside the following frame carries it
        // out.
        field->ActivateInputField();
        Frame(1.0 / 60.0, [&] { Hook::Late(*field); });
    }
    void Late(const Ref<InputField>& field)
    {
        // Steps the clock by a sixtieth of a second and runs the field's late update within that
        // frame, where the field picks up what the keyboard has done.
        Frame(1.0 / 60.0, [&] { Hook::Late(*field); });
    }
    // The caret object's mesh as the next canvas rebuild draws it.
    static std::vector<QuarnEngine::Vector3> DrawnCaret(const Ref<InputField>& field)
    {
        // The mesh is brought up to date during a canvas pass; without it the vertices would be
        // those of the previous state.
        QuarnEngine::Canvas::SendWillRenderCanvases();
        Ref<System::Array<QuarnEngine::Vector3>> vertices = field->get_mesh()->get_vertices();
        return std::vector<QuarnEngine::Vector3>(vertices->begin(), vertices->end());
    }
    // Where the drawn label's character `index` starts, in the text's local space.
    static float CursorX(const Ref<InputField>& field, int32_t index)
    {
        // The index counts in the text as displayed, which for a scrolled field is a part of the
        // whole. The positions come from the label's cached layout, so the label must have been
        // laid out since its last change.
        return (*field->get_textComponent()->get_cachedTextGenerator()->get_characters())[index].cursorPos.x;
    }

    // Shared by the labels of all fields in a test, so it has to outlive them.
    Ref<QuarnEngine::Font> m_Font;
    std::vector<Ref<QuarnEngine::GameObject>> m_Fields;
    // Texts passed to the value-changed event, in order; m_Ended does the same for the end of an
    // edit.
    std::vector<std::string> m_Changed;
    std::vector<std::string> m_Ended;
    // As a member it covers the whole life of the fixture, SetUp and TearDown included.
    UITextTests::NullDeviceScope m_Device;
};

// Starts from a new field's values, then applies presets and changes single settings. What matters
// is that leaving a preset changes the type to Custom but keeps the other settings the preset had
// made.
TEST_F(InputFieldTest, ContentTypesPresetTheFourSettingsAndALaterChangeTurnsCustom)
{
    Ref<InputField> field = MakeField();
    EXPECT_EQ(field->get_caretBlinkRate(), 0.85f);
    EXPECT_EQ(field->get_caretWidth(), 1);
    EXPECT_EQ(field->get_asteriskChar(), u'*');
    // Until the custom flag is set, the caret takes the label's colour; the flag switches to the
    // colour stored in the field.
    EXPECT_EQ(field->get_caretColor().r, field->get_textComponent()->get_color().r) << "no custom caret colour";
    field->set_customCaretColor(true);
    EXPECT_EQ(field->get_caretColor().r, 0.19607843f);
    EXPECT_EQ(field->get_selectionColor().r, 0.65882355f);
    EXPECT_EQ(field->get_selectionColor().g, 0.80784315f);
    EXPECT_EQ(field->get_selectionColor().a, 0.7529412f);
    EXPECT_EQ(field->get_layoutPriority(), 1);
    // The field imposes this on its label: a single line must not wrap, since it scrolls sideways
    // instead.
    EXPECT_EQ(field->get_textComponent()->get_horizontalOverflow(), QuarnEngine::HorizontalWrapMode::Overflow);

    field->set_contentType(ContentType::Pin);
    EXPECT_EQ(field->get_lineType(), LineType::SingleLine);
    EXPECT_EQ(field->get_inputType(), InputField::InputType::Password);
    EXPECT_EQ(field->get_keyboardType(), KeyboardType::NumberPad);
    EXPECT_EQ(field->get_characterValidation(), Validation::Integer);
    // Pin asks for the number pad, so another keyboard contradicts it and the type becomes Custom.
    // Password input and integer validation stay as Pin left them.
    field->set_keyboardType(KeyboardType::Default);
    EXPECT_EQ(field->get_contentType(), ContentType::Custom);
    EXPECT_EQ(field->get_inputType(), InputField::InputType::Password);
    EXPECT_EQ(field->get_characterValidation(), Validation::Integer);

    field->set_contentType(ContentType::IntegerNumber);
    // An integer field is a single line, so this change turns the type to Custom too, and the
    // label switches to wrapping.
    field->set_lineType(LineType::MultiLineNewline);
    EXPECT_EQ(field->get_contentType(), ContentType::Custom);
    EXPECT_EQ(field->get_textComponent()->get_horizontalOverflow(), QuarnEngine::HorizontalWrapMode::Wrap);
    field->set_contentType(ContentType::Standard);
    // Standard does not fix the line type, so neither of these two changes turns it into Custom.
    field->set_lineType(LineType::SingleLine);
    field->set_lineType(LineType::MultiLineSubmit);
    EXPECT_EQ(field->get_contentType(), ContentType::Standard);

    // A negative limit becomes 0, which means no limit of its own.
    field->set_characterLimit(-5);
    EXPECT_EQ(field->get_characterLimit(), 0);
    field->set_contentType(ContentType::EmailAddress);
    // Out of range on purpose: the settings must remain those of the email preset chosen just
    // before.
    field->set_contentType(static_cast<ContentType>(10));
    EXPECT_EQ(field->get_characterValidation(), Validation::EmailAddress) << "a type above 8 changes nothing";
    EXPECT_EQ(field->get_keyboardType(), KeyboardType::EmailAddress);
}

// Each row starts a new field with a text and a selection, sends its keys and compares the text,
// both ends of the selection and the number of change events.
TEST_F(InputFieldTest, KeysAndCharactersEditTheTextWithinTheLimitsAndTheValidation)
{
    // On a desktop the key events edit the text themselves and no touch keyboard takes part.
    SetScriptPlatformForTesting(kDesktopPlatform);
    struct Case
    {
        const char* what;
        Validation validation;
        int32_t limit;
        std::u16string text;
        // The selection runs from anchor to focus, in either direction; equal values mean a plain
        // caret.
        int32_t anchor, focus;
        std::vector<Ref<QuarnEngine::Event>> keys;
        std::u16string want;
        int32_t wantAnchor, wantFocus;
        // One event for each key that changed the text. Refused characters and pure caret moves
        // raise none.
        size_t wantEvents;
    };
    // A text of the greatest length a field takes: even with limit 0 another character is refused.
    const std::u16string full(InputField::kMaxTextLength, u'a');
    // Some rows worked through: over a selection, "abc" is at its limit of 3, but the selected
    // text goes first, so "d" fits and one event is raised. For the name, eight keys make seven
    // events because the second space is refused, and the letters' case is corrected to "John Sm".
    // Shift with home moves just the focus, from 3 to 0. Left with a selection from 4 to 1 goes to
    // its lower end 1 instead of moving a character. Right by word goes from 0 to 4, the start of
    // "two".
    const std::vector<Case> cases = {
        {"full", Validation::None, 0, full, 16382, 16382, {Character(u'b')}, full, 16382, 16382, 0},
        {"at the limit", Validation::None, 3, u"abc", 3, 3, {Character(u'd')}, u"abc", 3, 3, 0},
        {"over a selection", Validation::None, 3, u"abc", 3, 0, {Character(u'd')}, u"d", 1, 1, 1},
        {"second separator", Validation::Decimal, 0, u"1.5", 3, 3, {Character(u','), Character(u'.')}, u"1.5", 3, 3, 0},
        {"integer point", Validation::Integer, 0, u"12", 2, 2, {Character(u'.')}, u"12", 2, 2, 0},
        {"leading dash", Validation::Integer, 0, u"12", 0, 0, {Character(u'-')}, u"-12", 1, 1, 1},
        {"inner dash", Validation::Integer, 0, u"12", 1, 1, {Character(u'-')}, u"12", 1, 1, 0},
        {"name",
         Validation::Name,
         0,
         u"",
         0,
         0,
         {Character(u'j'), Character(u'O'), Character(u'h'), Character(u'n'), Character(u' '), Character(u' '),
          Character(u's'), Character(u'm')},
         u"John Sm",
         7,
         7,
         7},
        {"leading space", Validation::Name, 0, u"", 0, 0, {Character(u' ')}, u"", 0, 0, 0},
        {"first at sign",
         Validation::EmailAddress,
         0,
         u"ab",
         2,
         2,
         {Character(u'@'), Character(u'@'), Character(u'c')},
         u"ab@c",
         4,
         4,
         2},
        {"backspace", Validation::None, 0, u"abc", 3, 3, {Key("backspace")}, u"ab", 2, 2, 1},
        {"delete a selection", Validation::None, 0, u"abcd", 1, 3, {Key("delete")}, u"ad", 1, 1, 1},
        {"home with shift", Validation::None, 0, u"hello", 3, 3, {Key("#home")}, u"hello", 3, 0, 0},
        {"end", Validation::None, 0, u"hello", 1, 3, {Key("end")}, u"hello", 5, 5, 0},
        {"left collapses", Validation::None, 0, u"hello", 4, 1, {Key("left")}, u"hello", 1, 1, 0},
        {"right by word", Validation::None, 0, u"one two", 0, 0, {Key("^right")}, u"one two", 4, 4, 0},
        {"cut", Validation::None, 0, u"hello", 1, 3, {Key("^x")}, u"hlo", 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        Ref<InputField> field = MakeField();
        field->set_characterValidation(c.validation);
        field->set_characterLimit(c.limit);
        // Set without notification and after the validation and the limit. It also moves the caret
        // to the end of the text, so the row's selection must be set after it.
        field->SetTextWithoutNotify(System::String::New(c.text));
        field->set_selectionAnchorPosition(c.anchor);
        field->set_selectionFocusPosition(c.focus);
        // Drops what the setup may have raised, so that only the keys are counted.
        m_Changed.clear();
        for (const Ref<QuarnEngine::Event>& key : c.keys)
            field->ProcessEvent(key);
        EXPECT_TRUE(field->get_text()->View() == c.want) << c.what << ": " << TextOf(field);
        EXPECT_EQ(field->get_selectionAnchorPosition(), c.wantAnchor) << c.what;
        EXPECT_EQ(field->get_selectionFocusPosition(), c.wantFocus) << c.what;
        EXPECT_EQ(m_Changed.size(), c.wantEvents) << c.what;
        // Each row gets a field of its own; this one goes before the next is made.
        QuarnEngine::Object::DestroyImmediate(field->get_gameObject());
    }
}

// Both ways of setting the text run it through the same filter; they differ in whether the change
// event is raised.
TEST_F(InputFieldTest, ATextSetFromCodePassesTheValidationAndOnlyTheNotifyingSetRaisesTheEvent)
{
    Ref<InputField> field = MakeField();
    field->set_characterValidation(Validation::Integer);
    // The letter is dropped, so "12a3" becomes "123" and the caret goes to the end, 3.
    field->SetTextWithoutNotify(System::String::FromUtf8("12a3"));
    EXPECT_EQ(TextOf(field), "123");
    EXPECT_EQ(field->get_selectionAnchorPosition(), 3);
    EXPECT_EQ(field->get_selectionFocusPosition(), 3);
    EXPECT_TRUE(m_Changed.empty());
    // The listener receives the filtered text "45", not the one passed in, and is called once.
    field->set_text(System::String::FromUtf8("4b5"));
    EXPECT_EQ(m_Changed, (std::vector<std::string>{"45"}));

    // Without a validation the line breaks are still removed, since that rule comes from the
    // single-line type.
    field->set_characterValidation(Validation::None);
    field->set_text(System::String::FromUtf8("one\ntwo"));
    EXPECT_EQ(TextOf(field), "onetwo") << "a single line drops line breaks";
}

TEST_F(InputFieldTest, TheClipboardCommandsAndEscapeOnADesktop)
{
    SetScriptPlatformForTesting(kDesktopPlatform);
    Ref<InputField> field = MakeField();
    field->SetTextWithoutNotify(System::String::FromUtf8("secret"));
    field->set_selectionAnchorPosition(0);
    field->set_selectionFocusPosition(3);
    // The selection from 0 to 3 covers the first three letters. The clipboard belongs to the class
    // and not to the field.
    field->ProcessEvent(Key("^c"));
    EXPECT_EQ(InputField::get_clipboard()->ToUtf8(), "sec");
    field->set_contentType(ContentType::Password);
    // The same selection again, but the clipboard is overwritten with an empty text. The "sec"
    // copied before does not stay in it.
    field->ProcessEvent(Key("^c"));
    EXPECT_EQ(InputField::get_clipboard()->ToUtf8(), "") << "a password copies nothing";

    field->set_contentType(ContentType::Standard);
    // Activation notes the current text, "secret", as the one a cancel goes back to.
    Activate(field);
    ASSERT_TRUE(field->get_isFocused());
    EXPECT_EQ(field->get_selectionAnchorPosition(), 6) << "a desktop activation selects everything";
    EXPECT_EQ(field->get_selectionFocusPosition(), 0);
    InputField::set_clipboard(System::String::FromUtf8("new"));
    // Everything is selected, so the pasted text replaces the whole instead of being inserted.
    field->ProcessEvent(Key("^v"));
    EXPECT_EQ(TextOf(field), "new");
    m_Ended.clear();
    // Marks the edit as cancelled. The old text is checked after the deactivation that follows,
    // and the end event carries the restored text as well.
    field->ProcessEvent(Key("escape"));
    EXPECT_TRUE(field->get_wasCanceled());
    field->DeactivateInputField();
    EXPECT_EQ(TextOf(field), "secret") << "escape restores the text of activation";
    EXPECT_EQ(m_Ended, (std::vector<std::string>{"secret"}));
}

// Follows one edit on the touch keyboard from the tap to return, with a late update after each
// step on the keyboard.
TEST_F(InputFieldTest, TheKeyboardOpensAtTheLateUpdateAfterATapAndItsTextIsFiltered)
{
    Ref<InputField> field = MakeField();
    field->set_contentType(ContentType::IntegerNumber);
    field->SetTextWithoutNotify(System::String::FromUtf8("12"));
    // The tap only asks for activation; no keyboard is up until the late update.
    field->OnPointerClick(Pointer(Vector2{10, 10}));
    EXPECT_EQ(ScriptedKeyboard::Shown(), nullptr) << "not before the late update";
    Late(field);
    ScriptedKeyboard* keyboard = ScriptedKeyboard::Shown();
    ASSERT_NE(keyboard, nullptr);
    // The keyboard starts out with the field's text, so what is typed is added to it.
    EXPECT_EQ(std::string(keyboard->GetText().c_str()), "12");
    EXPECT_EQ(keyboard->GetOptions().keyboardType, static_cast<int32_t>(KeyboardType::NumberPad));
    EXPECT_FALSE(keyboard->GetOptions().secure);
    EXPECT_TRUE(field->get_isFocused());
    // Unlike the desktop activation, this one selects nothing.
    EXPECT_EQ(field->get_caretPosition(), 2) << "the caret at the end";

    // The keyboard now holds "123x4". At the late update the field filters it to "1234" and writes
    // that back, since the two texts would otherwise drift apart.
    keyboard->Type(core::string("3x4", kMemUtility));
    Late(field);
    EXPECT_EQ(TextOf(field), "1234");
    EXPECT_EQ(std::string(keyboard->GetText().c_str()), "1234") << "the keyboard takes the filtered text";
    // The characters arrive in one frame and raise a single event.
    EXPECT_EQ(m_Changed, (std::vector<std::string>{"1234"}));

    // The field notices the finished keyboard at its next late update, ends the edit and lets go
    // of the keyboard.
    keyboard->PressReturn();
    Late(field);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(m_Ended, (std::vector<std::string>{"1234"}));
    EXPECT_EQ(field->get_touchScreenKeyboard().Get(), nullptr);
}

TEST_F(InputFieldTest, ReturnEndsASubmittingMultiLineEditAndStaysInANewlineOne)
{
    for (LineType type : {LineType::MultiLineSubmit, LineType::MultiLineNewline})
    {
        Ref<InputField> field = MakeField(Vector2{400, 200});
        field->set_lineType(type);
        // The list is shared by the fields of both rounds, so it is emptied for each.
        m_Ended.clear();
        Activate(field);
        ScriptedKeyboard* keyboard = ScriptedKeyboard::Shown();
        ASSERT_NE(keyboard, nullptr);
        keyboard->Type(core::string("ab", kMemUtility));
        // Text, return and more text all happen before one late update, so the field meets the
        // line break in the middle of what it picks up. A submitting field ends there and drops
        // the "c"; a newline field takes the whole as "ab\nc".
        keyboard->PressReturn();
        keyboard->Type(core::string("c", kMemUtility));
        Late(field);
        if (type == LineType::MultiLineSubmit)
        {
            EXPECT_EQ(TextOf(field), "ab");
            EXPECT_FALSE(field->get_isFocused());
            EXPECT_EQ(m_Ended, (std::vector<std::string>{"ab"}));
        }
        else
        {
            EXPECT_EQ(TextOf(field), "ab\nc");
            EXPECT_TRUE(field->get_isFocused());
            EXPECT_TRUE(m_Ended.empty());
            // This field is still being edited, so the edit is ended before its object is
            // destroyed.
            field->DeactivateInputField();
        }
        QuarnEngine::Object::DestroyImmediate(field->get_gameObject());
    }
}

TEST_F(InputFieldTest, ACancelRestoresTheTextAndAReadOnlyFieldUndoesTheKeyboard)
{
    Ref<InputField> field = MakeField();
    field->SetTextWithoutNotify(System::String::FromUtf8("kept"));
    Activate(field);
    ScriptedKeyboard* keyboard = ScriptedKeyboard::Shown();
    ASSERT_NE(keyboard, nullptr);
    keyboard->Type(core::string("!", kMemUtility));
    Late(field);
    EXPECT_EQ(TextOf(field), "kept!");
    // The field goes back to its text from activation, "kept", and raises the end event with it.
    // The character already accepted a frame earlier is undone too.
    keyboard->Cancel();
    Late(field);
    EXPECT_EQ(TextOf(field), "kept");
    EXPECT_TRUE(field->get_wasCanceled());
    EXPECT_EQ(m_Ended, (std::vector<std::string>{"kept"}));

    // A read-only field still opens the keyboard, but what is typed there is replaced by the
    // field's text at the late update.
    field->set_readOnly(true);
    Activate(field);
    keyboard = ScriptedKeyboard::Shown();
    ASSERT_NE(keyboard, nullptr);
    keyboard->Type(core::string("x", kMemUtility));
    Late(field);
    EXPECT_EQ(TextOf(field), "kept");
    EXPECT_EQ(std::string(keyboard->GetText().c_str()), "kept");
    field->DeactivateInputField();
}

TEST_F(InputFieldTest, TheLabelMasksPasswordsHidesThePlaceholderAndFollowsTheCaret)
{
    // Narrow on purpose, so that the alphabet typed later does not fit.
    Ref<InputField> field = MakeField(Vector2{60, 30});
    Ref<QuarnEngine::GameObject> hint = Filling("Placeholder", field->get_gameObject());
    hint->AddComponent<QuarnEngine::CanvasRenderer>();
    Ref<Text> placeholder = hint->AddComponent<Text>();
    field->set_placeholder(placeholder);
    field->set_contentType(ContentType::Password);
    Activate(field);
    ScriptedKeyboard* keyboard = ScriptedKeyboard::Shown();
    ASSERT_NE(keyboard, nullptr);
    // The password type reaches the keyboard's options as secure entry.
    EXPECT_TRUE(keyboard->GetOptions().secure);
    EXPECT_TRUE(placeholder->get_enabled());
    keyboard->Type(core::string("ab", kMemUtility));
    Late(field);
    // The label shows one mask character for each letter, while the field's own text stays "ab",
    // as the second half of the test relies on.
    EXPECT_EQ(Shown(field), "**");
    EXPECT_FALSE(placeholder->get_enabled()) << "hidden at the first character";
    field->DeactivateInputField();

    // A single line wider than its rectangle shows the window around the caret.
    field->set_contentType(ContentType::Standard);
    // The caret starts behind the "ab" left from before, so the 26 letters end at position 2 + 26
    // = 28.
    Activate(field);
    keyboard = ScriptedKeyboard::Shown();
    keyboard->Type(core::string("abcdefghijklmnopqrstuvwxyz", kMemUtility));
    Late(field);
    const std::string tail = Shown(field);
    ASSERT_FALSE(tail.empty());
    EXPECT_LT(tail.size(), 28u) << "the two letters of before and the alphabet";
    // The draw range counts in the field's whole text. It ends at the caret, and as many
    // characters before it are shown as fit the width.
    EXPECT_EQ(field->DrawEnd(), 28) << "the window ends at the caret";
    EXPECT_EQ(tail.back(), 'z');
    field->set_caretPosition(0);
    // No late update runs here, so the label is asked directly to move its window to the new caret
    // position.
    field->ForceLabelUpdate();
    EXPECT_EQ(field->DrawStart(), 0) << "and starts at it past the left edge";
    EXPECT_EQ(Shown(field).front(), 'a');
    field->DeactivateInputField();
}

TEST_F(InputFieldTest, TheCaretObjectExistsOnlyWithTheMobileInputHiddenAndBlinks)
{
    Ref<InputField> field = MakeField();
    Activate(field);
    QuarnEngine::Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(field->CaretRenderer().IsNull()) << "the keyboard shows its own caret";
    field->DeactivateInputField();

    // With the keyboard's own input hidden, the field has to draw the caret itself, and the caret
    // object is created.
    field->set_shouldHideMobileInput(true);
    field->set_caretBlinkRate(2.0f);
    field->SetTextWithoutNotify(System::String::FromUtf8("ab"));
    Activate(field);
    // The caret object and its quad are there after this pass, not right after the activation.
    QuarnEngine::Canvas::SendWillRenderCanvases();
    ASSERT_FALSE(field->CaretRenderer().IsNull());
    EXPECT_EQ(field->get_mesh()->get_vertexCount(), 4) << "one caret quad";
    // Blink rate 2: visible for the first quarter second of each half.
    std::vector<bool> seen;
    // A rate of 2 gives a period of 0.5 s with the caret visible during the first 0.25 s. The
    // samples lie near 0.07, 0.17, 0.27, 0.37, 0.47, 0.57 and 0.67 s, clear of the switches at
    // 0.25 and 0.5, which gives two visible, three hidden and two visible again.
    Frame(0.07);
    seen.push_back(field->IsCaretVisible());
    for (int i = 0; i < 6; ++i)
    {
        Frame(0.1);
        seen.push_back(field->IsCaretVisible());
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false, false, false, true, true}));
    // Rate 0 turns the blinking off and leaves the caret showing, rather than hiding it.
    field->set_caretBlinkRate(0.0f);
    field->ForceLabelUpdate();
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.1);
        EXPECT_TRUE(field->IsCaretVisible()) << "steady at rate 0";
    }
    field->DeactivateInputField();
    // The mesh is emptied by the pass after the edit, not by the deactivation itself.
    QuarnEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(field->get_mesh()->get_vertexCount(), 0) << "nothing drawn after the edit";
}

TEST_F(InputFieldTest, ACaretPastTheRightEdgeIsDrawnAtTheEdge)
{
    // The spaces a wrapped line ends with hang past its right edge instead of wrapping.
    Ref<InputField> field = MakeField(Vector2{100, 200});
    field->set_shouldHideMobileInput(true);
    field->set_lineType(LineType::MultiLineNewline);
    // 7 characters and 30 spaces put the end of the text at position 37, where the activation
    // places the caret.
    field->SetTextWithoutNotify(System::String::FromUtf8("abc def" + std::string(30, ' ')));
    Activate(field);
    ASSERT_EQ(field->get_caretPosition(), 37);
    const float right = field->get_textComponent()->get_rectTransform()->get_rect().get_xMax();
    std::vector<QuarnEngine::Vector3> caret = DrawnCaret(field);
    // The precondition: if the spaces ended inside the rectangle, a caret at the edge would prove
    // nothing.
    ASSERT_GT(CursorX(field, 37), right) << "the end of the text lies past the edge";
    ASSERT_EQ(caret.size(), 4u);
    // The caret's left side is held at the edge, so the quad lies just outside it with its width
    // of 1. Its vertices run lower left, lower right, upper right, upper left.
    EXPECT_EQ(caret[0].x, right);
    EXPECT_EQ(caret[1].x, right + 1.0f) << "the caret keeps its width";
    EXPECT_EQ(caret[3].x, right);

    // Position 4 is the start of "def", well inside the line, where nothing needs to be held back.
    field->set_caretPosition(4);
    field->ForceLabelUpdate();
    caret = DrawnCaret(field);
    ASSERT_EQ(caret.size(), 4u);
    EXPECT_EQ(caret[0].x, CursorX(field, 4)) << "a caret inside the line stays where its character starts";
    field->DeactivateInputField();
}

TEST_F(InputFieldTest, ASelectionOverThreeLinesIsDrawnAsOneQuadALine)
{
    Ref<InputField> field = MakeField(Vector2{200, 200});
    field->set_shouldHideMobileInput(true);
    field->set_lineType(LineType::MultiLineNewline);
    field->SetTextWithoutNotify(System::String::FromUtf8("one\ntwo\nthree"));
    Activate(field);
    field->set_selectionAnchorPosition(1);
    // From 1 to 11 the selection takes "ne" and the break, "two" and the break, and "thr".
    // Activation has already placed the caret, so both ends are set after it.
    field->set_selectionFocusPosition(11);
    field->ForceLabelUpdate();
    const std::vector<QuarnEngine::Vector3> quads = DrawnCaret(field);
    ASSERT_EQ(quads.size(), 12u) << "three quads";
    Ref<QuarnEngine::TextGenerator> drawn = field->get_textComponent()->get_cachedTextGenerator();
    ASSERT_EQ(drawn->get_lineCount(), 3);
    // The left ends: the anchor on the first line, and the first characters of the second and
    // third lines.
    const float starts[3] = {CursorX(field, 1), CursorX(field, 4), CursorX(field, 8)};
    // The last selected character of each line: the line breaks at 3 and 7, and the "r" at 10,
    // because the focus at 11 is not included.
    const int32_t lastOfLine[3] = {3, 7, 10};
    for (int line = 0; line < 3; ++line)
    {
        const QuarnEngine::UILineInfo info = (*drawn->get_lines())[line];
        const QuarnEngine::UICharInfo last = (*drawn->get_characters())[lastOfLine[line]];
        // The quads follow the lines from top to bottom, four vertices each.
        const QuarnEngine::Vector3* quad = &quads[static_cast<size_t>(line) * 4];
        EXPECT_EQ(quad[0].x, starts[line]) << "line " << line;
        // The right end is the last character's start plus its width, line breaks included.
        EXPECT_EQ(quad[1].x, last.cursorPos.x + last.charWidth) << "line " << line;
        EXPECT_EQ(quad[2].y, info.topY) << "line " << line;
        // The quad is as high as its line: y grows upwards, so the bottom is the top minus the
        // height.
        EXPECT_EQ(quad[0].y, info.topY - static_cast<float>(info.height)) << "line " << line;
    }
    field->DeactivateInputField();
}

TEST_F(InputFieldTest, ADragLeftOfAScrollingFieldMovesOneCharacterEachTwentiethOfASecond)
{
    Ref<InputField> field = MakeField(Vector2{60, 30});
    field->set_shouldHideMobileInput(true);
    field->SetTextWithoutNotify(System::String::FromUtf8("abcdefghijklmnopqrstuvwxyz"));
    Activate(field);
    // The field must show a window that can still move left, or the drag would have nothing to
    // scroll.
    ASSERT_GT(field->DrawStart(), 0) << "the field scrolls";
    // The scaled time stands still: the wait is one of real time.
    m_Managers.Time().SetTimeScale(0.0f);
    // The press is at (30, 15) in the field, and the pointer is now at x = -20, left of it.
    const Ref<QuarnEngine::UI::PointerEventData> outside = Pointer(Vector2{30, 15}, Vector2{-20, 15});
    field->OnBeginDrag(outside);
    field->OnDrag(outside);
    // The drag has already moved the focus once; the steps below are counted from there.
    const int32_t first = field->get_selectionFocusPosition();
    EXPECT_EQ(field->get_selectionAnchorPosition(), 26) << "the drag selects from the caret";
    EXPECT_LT(first, 26);
    // Frames of 0.026 s: a step each second frame.
    std::vector<int32_t> moved;
    for (int i = 0; i < 8; ++i)
    {
        // Two frames make 0.052 s, just over the 0.05 s of a step, so the first frame moves
        // nothing and the second moves one character. After eight frames, or 0.208 s, it has moved
        // four. The pointer itself does not move.
        Frame(0.026);
        moved.push_back(first - field->get_selectionFocusPosition());
    }
    EXPECT_EQ(moved, (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(field->DrawStart(), field->get_selectionFocusPosition()) << "the window follows";
    field->OnEndDrag(outside);
    // The focus stays where the drag left it, and four more frames, time for two steps, must not
    // change it.
    const int32_t stopped = field->get_selectionFocusPosition();
    for (int i = 0; i < 4; ++i)
        Frame(0.026);
    EXPECT_EQ(field->get_selectionFocusPosition(), stopped) << "the end of the drag stops it";
    m_Managers.Time().SetTimeScale(1.0f);
    field->DeactivateInputField();
}

TEST_F(InputFieldTest, APressActivatesAnUnfocusedFieldAndPlacesTheCaretInAFocusedOne)
{
    Ref<InputField> field = MakeField();
    field->set_shouldHideMobileInput(true);
    field->SetTextWithoutNotify(System::String::FromUtf8("hello world"));
    // Lays out the label, so that CursorX has character positions to read.
    QuarnEngine::Canvas::SendWillRenderCanvases();
    const float centre = 200.0f; // the text's local origin, in the fixture's screen points
    // One unit to the right of where character 3 starts, so the nearest caret position is 3.
    const Vector2 atThird{centre + CursorX(field, 3) + 1.0f, 20.0f};
    field->OnPointerDown(Pointer(atThird));
    EXPECT_FALSE(field->get_isFocused()) << "focus comes at the late update";
    Late(field);
    ASSERT_TRUE(field->get_isFocused());
    ASSERT_NE(ScriptedKeyboard::Shown(), nullptr);
    // The press just gave the focus: the caret is at the end, 11, although the pointer was over
    // character 3.
    EXPECT_EQ(field->get_selectionAnchorPosition(), 11) << "the press that focused moved no caret";
    EXPECT_EQ(field->get_selectionFocusPosition(), 11);

    // The same press on the focused field now places the caret.
    field->OnPointerDown(Pointer(atThird));
    EXPECT_EQ(field->get_selectionAnchorPosition(), 3);
    EXPECT_EQ(field->get_selectionFocusPosition(), 3);
    // A late update brings field and keyboard together; it must not send the caret back to the end
    // of the text.
    Late(field);
    EXPECT_EQ(field->get_caretPosition(), 3) << "the keyboard keeps the placed caret";
    EXPECT_TRUE(m_Changed.empty());
    field->DeactivateInputField();
}

namespace
{
// Functions handed over for the end of a frame, with their arguments, held here until the test
// runs them.
std::vector<std::pair<RetireFunction, void*>> s_Retired;
// Takes the place of the real hook: it accepts the function by returning true but does not run it,
// so the test decides when the frame end comes.
bool RecordRetirement(RetireFunction run, void* userData)
{
    s_Retired.emplace_back(run, userData);
    return true;
}
} // namespace

// Checks through the recorded hook where a keyboard is freed. The native keyboard has to go on the
// main thread, so a release elsewhere must only hand it over.
TEST_F(InputFieldTest, AKeyboardDroppedOnAnotherThreadIsFreedOnTheMainThreadAtAFrameEnd)
{
    // The hook is global, so the previous one is kept and put back at the end.
    const RetirementHook previous = GetEndOfFrameRetirementHook();
    SetEndOfFrameRetirementHook(RecordRetirement);
    s_Retired.clear();
    Ref<QuarnEngine::TouchScreenKeyboard> keyboard = QuarnEngine::TouchScreenKeyboard::Open(System::String::FromUtf8("a"));
    ScriptedKeyboard* shown = ScriptedKeyboard::Shown();
    ASSERT_NE(shown, nullptr);
    // Releases of this thread are worked off at a safe point, as after the second Reset below, so
    // nothing of its own is pending when the other thread starts.
    ScriptingReachSafePoint();
    std::thread([&keyboard] {
        // Drops the reference on this thread. The release is deferred, so the next call works it
        // off here and not later on the main thread.
        keyboard.Reset();
        ScriptRuntime::DrainDeferredReleases();
    }).join();
    EXPECT_EQ(ScriptedKeyboard::Shown(), shown) << "not freed on the thread that dropped it";
    ASSERT_EQ(s_Retired.size(), 1u);
    // Runs the recorded function in place of the frame end, on the main thread, and the keyboard
    // goes away.
    s_Retired[0].first(s_Retired[0].second);
    EXPECT_EQ(ScriptedKeyboard::Shown(), nullptr);

    // Dropped on the main thread, it goes at once.
    keyboard = QuarnEngine::TouchScreenKeyboard::Open(System::String::FromUtf8("b"));
    ASSERT_NE(ScriptedKeyboard::Shown(), nullptr);
    keyboard.Reset();
    ScriptingReachSafePoint();
    EXPECT_EQ(ScriptedKeyboard::Shown(), nullptr);
    // The count is still 1: the release on the main thread freed the keyboard without going
    // through the hook.
    EXPECT_EQ(s_Retired.size(), 1u);
    SetEndOfFrameRetirementHook(previous);
}

TEST_F(InputFieldTest, AFieldWithoutItsTextShowsNothingAndNeverActivates)
{
    Ref<InputField> field = MakeField(Vector2{100, 30}, false);
    // The text can be set without a label to show it in, but the preferred sizes stay 0.
    field->set_text(System::String::FromUtf8("abc"));
    EXPECT_EQ(field->get_preferredWidth(), 0.0f);
    EXPECT_EQ(field->get_preferredHeight(), 0.0f);
    // Includes the late update at which a complete field would take the focus and open its
    // keyboard; here neither happens.
    Activate(field);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(ScriptedKeyboard::Shown(), nullptr);
}
} // namespace InputFieldTests
