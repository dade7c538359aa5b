// The text editor's index rules, movement and editing on texts with surrogate pairs, apostrophes, tabs
// and line breaks; its key map; and the text input over real events: the on-screen keyboard path this
// platform takes, and the key path's tab and newline.
#include "ScriptAPI/IMGUI/TextEditor.h"

#include "Modules/IMGUI/Tests/GUIControlFixture.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Tests/TextTestSupport.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/ITextRendering.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "StandIns/UIKit/Keyboard.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace GUIDispatchTests
{
namespace
{
using QuarnEngine::FocusType;
using QuarnEngine::GUI;
using QuarnEngine::GUIUtility;
using QuarnEngine::GUIContent;
using QuarnEngine::Rect;
using QuarnEngine::TextEditor;

// "a", a pair (U+1F600) and "b": units 0, 1-2, 3.
const char16_t kPair[] = u"a\U0001F600b";
constexpr int32_t kEditorId = 4711;

// The text goes in before the indices because they are checked against it. The first movement case
// shows this: its operation does nothing, yet an index of 2, inside the pair, reads back as 3.
Ref<TextEditor> Editor(std::u16string_view text, int32_t caret, int32_t selection)
{
    Ref<TextEditor> editor = ScriptRuntime::New<TextEditor>();
    editor->set_editedText(System::String::New(text));
    editor->controlId = kEditorId; // not the keyboard control: no focus change while it moves
    editor->set_caretIndex(caret);
    editor->set_selectionIndex(selection);
    return editor;
}

// Copies the units out, so the result stays valid when the editor's text is replaced later.
std::u16string TextOf(const Ref<TextEditor>& editor)
{
    return std::u16string(editor->get_editedText()->View());
}

class TextEditorTest : public GUIControlTest
{
protected:
    void TearDown() override
    {
        // The shown keyboard and the active input id are static and outlive a test. Both are reset
        // here, or the next test would start with a text input already active; -1 stands for none.
        ScriptedKeyboard::Destroy(ScriptedKeyboard::Shown());
        GUI::activeTextInputId = -1;
        GUIControlTest::TearDown();
    }
    // The body as every OnGUI call while the inputs are dispatched (keys with their character).
    void Dispatch(const std::function<void()>& body, const std::vector<Input>& inputs, char16_t character = 0)
    {
        // The body stays set after this call, so later RepaintDisplay calls run it too. A test
        // whose body captures locals by reference has to clear it before those locals end.
        IMGUITests::GUIControlBody() = body;
        for (const Input& input : inputs)
        {
            InputEvent event(0);
            event.type = input.type;
            event.mousePosition = Vector2f(input.x, input.y);
            event.keyCode = input.keyCode;
            event.modifiers = input.modifiers;
            event.character = character;
            GetGUIEventManager().QueueEvent(event);
        }
        // Everything is queued before this single call, so a press and its release are handled in
        // the order given and both are done when Dispatch returns.
        GetGUIManager()->ProcessQueuedEvents();
    }
};

// Movement and word boundaries: the operation, then the caret and the selection end.
TEST_F(TextEditorTest, TheCaretMovesByCodePointsAndWordsAndNeverSplitsAPair)
{
    // Indices count UTF-16 units, not characters: in kPair, 1 is before the pair, 2 between its
    // halves and 3 after it.
    struct Case
    {
        const char* name;
        std::u16string_view text;
        int32_t caret, selection;
        std::function<void(TextEditor&)> operation;
        int32_t caretAfter, selectionAfter;
    };
    // A word step and a word start differ over blanks: WordRight in "don't stop" ends at 5, before
    // the space, while NextWordStartMove in "a   b" passes all three spaces and ends at 4. Plain
    // moves leave both ends equal, so their two expected numbers match; only the extending and
    // selecting rows keep them apart.
    const Case cases[] = {
        {"a caret between the halves moves after the pair", kPair, 2, 2, [](TextEditor&) {}, 3, 3},
        {"StepLeft from after the pair lands before it", kPair, 3, 3, [](TextEditor& e) { e.StepLeft(); }, 1, 1},
        {"StepRight over the pair", kPair, 1, 1, [](TextEditor& e) { e.StepRight(); }, 3, 3},
        {"StepRight with a selection collapses to its larger end", u"abcdef", 1, 4,
         [](TextEditor& e) { e.StepRight(); }, 4, 4},
        {"StepLeft with a selection collapses to its smaller end", u"abcdef", 4, 1,
         [](TextEditor& e) { e.StepLeft(); }, 1, 1},
        {"WordRight crosses don't in one step", u"don't stop", 0, 0, [](TextEditor& e) { e.WordRight(); }, 5, 5},
        {"WordLeft back over don't", u"so don't", 8, 8, [](TextEditor& e) { e.WordLeft(); }, 3, 3},
        {"the next word start after a tab", u"a\tb", 1, 1, [](TextEditor& e) { e.NextWordStartMove(); }, 2, 2},
        {"the next word start over spaces", u"a   b", 0, 0, [](TextEditor& e) { e.NextWordStartMove(); }, 4, 4},
        {"the previous word end over spaces", u"ab   c", 5, 5, [](TextEditor& e) { e.PreviousWordEndMove(); }, 0, 0},
        {"ToLineStart after a line break", u"ab\ncd", 4, 4, [](TextEditor& e) { e.ToLineStart(); }, 3, 3},
        {"ToLineEnd", u"ab\ncd", 0, 0, [](TextEditor& e) { e.ToLineEnd(); }, 2, 2},
        {"ParagraphDown to its paragraph's end", u"ab\ncd\nef", 0, 0, [](TextEditor& e) { e.ParagraphDown(); }, 2, 2},
        {"ParagraphDown from a paragraph's end", u"ab\ncd\nef", 2, 2, [](TextEditor& e) { e.ParagraphDown(); }, 5, 5},
        {"ParagraphUp", u"ab\ncd\nef", 7, 7, [](TextEditor& e) { e.ParagraphUp(); }, 6, 6},
        {"ExtendRight keeps the selection end", u"abc", 1, 1, [](TextEditor& e) { e.ExtendRight(); }, 2, 1},
        {"a word selected by a double click extends from its far end", u"ab cd", 4, 4,
         [](TextEditor& e) {
             // In "ab cd" the word at caret 4 covers units 3 to 5. Extending to the right keeps 3
             // as the fixed end and has the caret at 5, which is the text's end, so the result is
             // 5 and 3.
             e.SelectWordAtCaret();
             e.ExtendRight();
         },
         5, 3},
        {"SelectEverything", u"abc", 1, 1, [](TextEditor& e) { e.SelectEverything(); }, 0, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new editor per case, so no selection or remembered word selection carries over from
        // the row before.
        const Ref<TextEditor> editor = Editor(c.text, c.caret, c.selection);
        c.operation(*editor);
        EXPECT_EQ(editor->get_caretIndex(), c.caretAfter);
        EXPECT_EQ(editor->get_selectionIndex(), c.selectionAfter);
    }
}

// What the player has for measuring the caret: the text module and the built-in default font through
// its lookup (the player's is "Arial.ttf"; here the text tests' box font: letters 10 wide, lines 12
// apart).
class TextEditorMeasuringTest : public TextEditorTest
{
protected:
    void SetUp() override
    {
        TextEditorTest::SetUp();
        m_PreviousModule = GetTextRenderingModule();
        // The module installed before is remembered for TearDown. m_Module is a member of the
        // fixture, so leaving it installed would leave a pointer to a destroyed object.
        SetTextRenderingModule(&m_Module);
        s_Font = Object::Produce<TextRendering::Font>();
        s_Font->Reset();
        TextTests::FillBoxFont(*s_Font);
        // The lookup captures nothing and can reach the font only because s_Font is static.
        TextRendering::SetDefaultFontLookup([] { return s_Font; });
    }
    void TearDown() override
    {
        // The flush runs while the font and the module are still in place. The lookup is removed
        // before the font is destroyed, so it can't hand out a dead font, and the earlier module
        // returns before the base tears down.
        TextRendering::FlushTextMeshGenerators();
        TextRendering::SetDefaultFontLookup(nullptr);
        DestroySingleObject(s_Font);
        s_Font = nullptr;
        SetTextRenderingModule(m_PreviousModule);
        TextEditorTest::TearDown();
    }

    static inline TextRendering::Font* s_Font = nullptr;
    TextRendering::TextRenderingModule m_Module;
    TextRendering::ITextRendering* m_PreviousModule = nullptr;
};

// Line steps measure the caret: down keeps its column, and past the last line ends at the text's end.
TEST_F(TextEditorMeasuringTest, StepDownKeepsTheColumnAndOnTheLastLineEndsAtTheTextsEnd)
{
    struct Case
    {
        const char* name;
        std::u16string_view text;
        int32_t caret;
        bool down;
        int32_t caretAfter;
    };
    // In "ab\ncd" the second line starts at 3, so column 1 is index 1 on the first line and 4 on
    // the second; down and up swap the two. With no line below, down goes to the text's length: 5
    // here, 3 for "abc".
    const Case cases[] = {
        {"down from the first line's column 1", u"ab\ncd", 1, true, 4},
        {"down on the last line", u"ab\ncd", 4, true, 5},
        {"down on the only line", u"abc", 1, true, 3},
        {"up from the last line", u"ab\ncd", 4, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Ref<TextEditor> editor = Editor(c.text, c.caret, c.caret);
        editor->set_editorRect(Rect{0.0f, 0.0f, 200.0f, 100.0f});
        // The step works from the caret's pixel position, so it is measured for the starting
        // caret, after the rect is set.
        editor->MeasureCaretPixels();
        // Each case starts at column 1, one letter into its line, so a measured x must be above 0.
        // An x of 0 would mean the measuring did not reach the font, and the step below would
        // prove nothing.
        ASSERT_GT(editor->caretPixelPos.x, 0.0f) << "the caret is measured";
        if (c.down)
            editor->StepDown();
        else
            editor->StepUp();
        EXPECT_EQ(editor->get_caretIndex(), c.caretAfter);
        // A plain step does not extend, so the selection end has to follow the caret.
        EXPECT_EQ(editor->get_selectionIndex(), c.caretAfter);
    }
}

// Focus: one line selects everything, several put the caret at 0.
TEST_F(TextEditorTest, FocusSelectsAllOfOneLineAndPutsTheCaretAtTheStartOfSeveral)
{
    // Both ends start at 2, so the 0 and 5 below can only come from gaining focus.
    const Ref<TextEditor> single = Editor(u"hello", 2, 2);
    single->GainFocus();
    EXPECT_EQ(single->get_caretIndex(), 0);
    EXPECT_EQ(single->get_selectionIndex(), 5);
    EXPECT_TRUE(single->focused);
    const Ref<TextEditor> multi = Editor(u"hello", 2, 2);
    // The flag decides, not the text: "hello" has no line break in either editor. It is set before
    // GainFocus, which depends on it.
    multi->allowsNewlines = true;
    multi->GainFocus();
    EXPECT_EQ(multi->get_caretIndex(), 0);
    EXPECT_EQ(multi->get_selectionIndex(), 0);
}

// Editing: what each operation returns and leaves.
TEST_F(TextEditorTest, EditingErasesWholePairsAndWordsFlattensPastedBreaksAndRefusesEmptyCuts)
{
    // The bool is the operation's own answer to whether it did something; rows that expect false
    // also expect the text and the caret unchanged.
    struct Case
    {
        const char* name;
        std::u16string_view text;
        int32_t caret, selection;
        std::function<bool(TextEditor&)> operation;
        bool result;
        std::u16string_view textAfter;
        int32_t caretAfter;
    };
    // The word rows treat the blank differently: erasing back from 5 in "ab cd" leaves "ab " with
    // its space, erasing forward from 0 takes the space too and leaves "cd". EraseToLineStart
    // stops after the break, at 3. The selection row has its caret at the larger end, 3, and still
    // loses units 1 and 2 and ends at 1.
    const Case cases[] = {
        {"EraseBackward after a pair removes both units", kPair, 3, 3,
         [](TextEditor& e) { return e.EraseBackward(); }, true, u"ab", 1},
        {"EraseForward before a pair removes both units", kPair, 1, 1,
         [](TextEditor& e) { return e.EraseForward(); }, true, u"ab", 1},
        {"EraseBackward at 0", u"ab", 0, 0, [](TextEditor& e) { return e.EraseBackward(); }, false, u"ab", 0},
        {"ErasePreviousWord at 0", u"ab cd", 0, 0, [](TextEditor& e) { return e.ErasePreviousWord(); }, false,
         u"ab cd", 0},
        {"ErasePreviousWord", u"ab cd", 5, 5, [](TextEditor& e) { return e.ErasePreviousWord(); }, true, u"ab ", 3},
        {"EraseNextWord", u"ab cd", 0, 0, [](TextEditor& e) { return e.EraseNextWord(); }, true, u"cd", 0},
        {"EraseToLineStart", u"ab\ncd", 5, 5, [](TextEditor& e) { return e.EraseToLineStart(); }, true, u"ab\n", 3},
        {"a selection is erased whole", u"abcd", 3, 1, [](TextEditor& e) { return e.EraseBackward(); }, true, u"ad",
         1},
        {"CutSelection of an empty selection", u"abc", 1, 1, [](TextEditor& e) { return e.CutSelection(); }, false,
         u"abc", 1},
        {"InsertCharacter replaces the selection", u"abcd", 1, 3,
         [](TextEditor& e) {
             // The true only fits the table's signature. Units 1 and 2 of "abcd" give way to the
             // x, and the caret ends after it, at 2.
             e.InsertCharacter(u'x');
             return true;
         },
         true, u"axd", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Ref<TextEditor> editor = Editor(c.text, c.caret, c.selection);
        EXPECT_EQ(c.operation(*editor), c.result);
        EXPECT_EQ(TextOf(editor), c.textAfter);
        EXPECT_EQ(editor->get_caretIndex(), c.caretAfter);
    }
    // The caret between the brackets shows where the paste lands. The buffer holds each form of
    // break once, and "\r\n" must count as one, giving one space and not two.
    const Ref<TextEditor> editor = Editor(u"[]", 1, 1);
    GUIUtility::set_systemCopyBuffer(System::String::New(u"x\ny\r\nz\rw"));
    EXPECT_TRUE(editor->PasteText());
    EXPECT_EQ(TextOf(editor), u"[x y z w]") << "one line: each break a space";
    const Ref<TextEditor> lines = Editor(u"", 0, 0);
    // Same pasteboard, but with newlines allowed the breaks are kept exactly as they came, "\r\n"
    // included.
    lines->allowsNewlines = true;
    EXPECT_TRUE(lines->PasteText());
    EXPECT_EQ(TextOf(lines), u"x\ny\r\nz\rw");
    GUIUtility::set_systemCopyBuffer(System::String::New(u""));
    EXPECT_FALSE(editor->PasteText()) << "an empty pasteboard";
    EXPECT_EQ(TextOf(editor), u"[x y z w]");
}

// The key map ignores caps lock (modifier 32) and leaves the event's modifiers as they were.
TEST_F(TextEditorTest, HandleKeyIgnoresCapsLockAndKeepsTheEventsModifiers)
{
    const Ref<QuarnEngine::Event> left = QuarnEngine::Event::KeyboardEvent(System::String::New(u"left"));
    // The bit is added to whatever modifiers the parsed key already has, so the later comparison
    // covers the whole value and not just caps lock.
    const auto withCaps =
        static_cast<QuarnEngine::EventModifiers>(static_cast<int32_t>(left->get_modifiers()) | 32);
    left->set_modifiers(withCaps);
    const Ref<TextEditor> editor = Editor(u"abc", 2, 2);
    EXPECT_TRUE(editor->HandleKey(left));
    // From 2 to 1, the same single step as the left key without caps lock.
    EXPECT_EQ(editor->get_caretIndex(), 1);
    EXPECT_EQ(left->get_modifiers(), withCaps);
    const Ref<QuarnEngine::Event> unmapped = QuarnEngine::Event::KeyboardEvent(System::String::New(u"f5"));
    // A key outside the map is answered with false and must leave the caret where the left key put
    // it.
    EXPECT_FALSE(editor->HandleKey(unmapped));
    EXPECT_EQ(editor->get_caretIndex(), 1);
}

// The touch path: a press inside opens the keyboard over the text, a second input takes it, the
// typed text comes back at the next repaint and changed is set once, when the keyboard has closed.
TEST_F(TextEditorTest, TheTouchPathOpensTheKeyboardOnAPressInsideAndHandsBackItsTextAtRepaints)
{
    const Rect first{0, 0, 100, 20};
    const Rect second{0, 30, 100, 20};
    // The texts live outside the body because it runs once per event: what an input returns is
    // what it is given at the next event.
    std::string a = "name";
    std::string b = "other";
    int32_t ids[2] = {0, 0};
    std::vector<bool> changedAtRepaints;
    const auto body = [&] {
        a = GUI::TextInput(first, System::String::FromUtf8(a))->ToUtf8();
        ids[0] = GUI::activeTextInputId;
        b = GUI::TextInput(second, System::String::FromUtf8(b))->ToUtf8();
        // Read after both inputs have run, and only at repaints, so the vector gets one entry per
        // repaint saying whether either input reported a change.
        if (QuarnEngine::Event::get_current()->get_type() == EventType::Repaint)
            changedAtRepaints.push_back(GetGUIState().m_Changed != 0);
    };
    // The point is level with the second input's lower edge, 30 + 20 = 50, and an edge at the far
    // side is not inside.
    Dispatch(body, {Press(50, 50)});
    EXPECT_EQ(ScriptedKeyboard::Shown(), nullptr) << "a press outside opens none";
    EXPECT_EQ(GUI::activeTextInputId, -1);

    Dispatch(body, {Press(50, 10), Release(50, 10)});
    ScriptedKeyboard* keyboard = ScriptedKeyboard::Shown();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(std::string(keyboard->GetText().c_str()), "name") << "opened with the text";
    // Kept to tell later that the keyboard changed hands and to fetch the first input's editor by
    // its id.
    const int32_t firstId = GUI::activeTextInputId;
    EXPECT_EQ(GetGUIState().m_SharedState->m_HotControl, 0) << "the release gave the mouse back";
    keyboard->Type(core::string("!", kMemUtility));
    EXPECT_EQ(a, "name") << "typed text waits for a repaint";
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_EQ(a, "name!");
    keyboard->PressReturn();
    // The first of these repaints reports the closed keyboard, the second shows that the report is
    // not repeated.
    GetGUIManager()->RepaintDisplay(0);
    GetGUIManager()->RepaintDisplay(0);
    // One entry for each of the three repaints. The first already took over "name!" but the
    // keyboard was still open, hence false; the second follows the return key, hence true.
    EXPECT_EQ(changedAtRepaints, (std::vector<bool>{false, true, false})) << "changed once, when it closed";
    EXPECT_EQ(a, "name!");

    // The return key closed the keyboard, so the first input has to open it again before the
    // second, pressed at y 40 within its 30 to 50, can take it.
    Dispatch(body, {Press(50, 10)});
    Dispatch(body, {Press(50, 40)});
    EXPECT_NE(GUI::activeTextInputId, firstId) << "the second input took the keyboard";
    // The same type and id give back the editor the input itself worked with, so its keyboard
    // reference can be checked from outside the body.
    const Ref<TextEditor> firstEditor = ScriptRuntime::Cast<TextEditor>(
        GUIUtility::GetControlState(ScriptRuntime::TypeOf<TextEditor>(), firstId));
    const Ref<TextEditor> secondEditor = ScriptRuntime::Cast<TextEditor>(
        GUIUtility::GetControlState(ScriptRuntime::TypeOf<TextEditor>(), GUI::activeTextInputId));
    EXPECT_TRUE(firstEditor->touchKeyboard.IsNull());
    EXPECT_FALSE(secondEditor->touchKeyboard.IsNull());
    EXPECT_EQ(std::string(ScriptedKeyboard::Shown()->GetText().c_str()), "other");
    // The stored body refers to this test's locals and is static, so it is cleared before they
    // end.
    IMGUITests::GUIControlBody() = nullptr;
}

// The key path: tab is neither inserted nor used; a newline only with alt.
TEST_F(TextEditorTest, TheKeyPathLeavesTabAloneAndTakesANewlineOnlyWithAlt)
{
    struct Case
    {
        const char* name;
        int32_t keyCode;
        char16_t character;
        int32_t modifiers;
        bool used;
        std::string text;
    };
    constexpr int32_t kAlt = 4;
    // A tab can arrive as a key code without a character or as a character without a key code, and
    // neither form may be used or change the text. The two newline rows differ only in the
    // modifier.
    const Case cases[] = {
        {"the tab key", 9, 0, 0, false, "ab"},
        {"a tab character", 0, u'\t', 0, false, "ab"},
        {"a newline", 0, u'\n', 0, false, "ab"},
        {"a newline with alt", 0, u'\n', kAlt, true, "ab\n"},
    };
    const Rect position{0, 0, 100, 20};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string text = "ab";
        bool used = false;
        Dispatch(
            [&] {
                // The body does the set-up for the key handler itself and calls it directly, since
                // GUI::TextInput takes the keyboard path here. The content is filled from the text
                // each time the body runs.
                const Ref<GUIContent> content = GUIContent::TempText(System::String::FromUtf8(text));
                const int32_t id = GUIUtility::GetControlID(0, FocusType::Keyboard, position);
                GUIUtility::set_keyboardControl(id);
                const Ref<TextEditor> editor = ScriptRuntime::Cast<TextEditor>(
                    GUIUtility::GetControlState(ScriptRuntime::TypeOf<TextEditor>(), id));
                editor->set_editedText(content->get_text());
                editor->editorStyle = GUIStyle::get_emptyStyle();
                editor->controlId = id;
                editor->SelectEverything();
                // Both ends go to 2, the end of "ab", which undoes the selection just made. With
                // everything still selected, the newline would replace the text instead of
                // following it.
                editor->set_selectionIndex(2);
                editor->set_caretIndex(2);
                const Ref<QuarnEngine::Event> current = QuarnEngine::Event::get_current();
                // Read before the handler runs, because using an event changes its type to Used.
                // It also keeps passes for other events, such as layout, from overwriting the
                // answer.
                const bool isKey = current->get_type() == EventType::KeyDown;
                GUI::HandleTextInputWithKeys(id, content, GUIStyle::get_emptyStyle(), position, editor);
                if (isKey)
                    used = current->get_type() == EventType::Used;
                // The handler leaves its edit in the content, so the text is taken from there for
                // the checks below and for the next pass.
                text = content->get_text()->ToUtf8();
            },
            {Input{InputEventType::KeyDown, 10, 10, c.keyCode, c.modifiers}}, c.character);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(text, c.text);
    }
    // The last body refers to locals of the loop, so it must not run again.
    IMGUITests::GUIControlBody() = nullptr;
}
} // namespace
} // namespace GUIDispatchTests
