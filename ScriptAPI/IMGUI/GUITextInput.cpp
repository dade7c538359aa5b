// GUI.TextInput: the single-line text input, whose editor (a TextEditor) lives under its control id.
// With an on-screen keyboard, a press opens the keyboard over the text and the typed text comes back at
// the next repaint; without one, mouse and key events drive the editor.
#include "ScriptAPI/IMGUI/GUI.h"

#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/TextEditor.h"
#include "StandIns/ScriptRuntime/SystemType.h"

namespace QuarnEngine
{
using ScriptRuntime::Ref;

namespace GUITextInputCpp
{
constexpr char16_t kTab = u'\t';
constexpr char16_t kNewline = u'\n';
// The click counts that select a word and a paragraph.
constexpr int32_t kDoubleClick = 2;
constexpr int32_t kTripleClick = 3;
// The snap values passed to SetDragSnap: 0 after a double click, 1 after a triple click, so that a
// following drag grows the selection by the unit the clicks selected.
constexpr uint8_t kSnapWords = 0;
constexpr uint8_t kSnapParagraphs = 1;

// The editor is looked up by type and control id, so a control gets the same editor back, with its
// caret, selection and keyboard, from one event to the next as long as its id stays the same.
Ref<TextEditor> EditorOf(int32_t id)
{
    return ScriptRuntime::Cast<TextEditor>(GUIUtility::GetControlState(ScriptRuntime::TypeOf<TextEditor>(), id));
}

// The style's own font wins, then the current skin's. The result is null when there is no skin or
// the skin has no font, so callers must test it.
Ref<Font> FontFor(const Ref<GUIStyle>& style)
{
    const Ref<Font> font = style->get_font();
    if (font)
        return font;
    const Ref<GUISkin> skin = GUISkin::CurrentSkinOrNull();
    return skin.IsNull() ? Ref<Font>() : skin->get_font();
}

// Whether the event typed something into the editor; false for a key it leaves alone.
bool TypeKey(const Ref<Event>& current, const Ref<GUIStyle>& style, const Ref<TextEditor>& editor, bool& changed)
{
    const char16_t c = current->get_character();
    // Key code and character are tested separately, so an event that carries only one of them
    // still counts as Tab.
    if (current->get_keyCode() == KeyCode::Tab || c == kTab)
        return false; // left to focus handling
    if (c == kNewline && !current->get_alt())
        return false; // a single line takes a newline only with alt
    const Ref<Font> font = FontFor(style);
    // A newline skips the font test, since a font need not have a glyph for it; only alt+newline
    // gets this far. Without a font, no other character is inserted.
    if ((font && font->HasCharacter(c)) || c == kNewline)
    {
        editor->InsertCharacter(c);
        changed = true;
        return true;
    }
    if (c != 0)
        return true; // a character the font cannot show: nothing, the event stays unused
    // Here the event has a key but no character, as happens while an input method composes. A
    // non-empty composition replaces the selection, so the selected text is removed now; with an
    // empty one the text stays and changed is left alone. The event is used either way.
    const Ref<System::String> composition = GUIUtility::get_compositionString();
    if (!composition.IsNull() && composition->GetLength() != 0)
    {
        editor->ReplaceSelectionWith(System::String::New(u""));
        changed = true;
    }
    current->Use();
    return true;
}
} // namespace GUITextInputCpp

Ref<System::String> GUI::TextInput(Rect position, Ref<System::String> text)
{
    GUIUtility::RequireInsideOnGUI();
    const Ref<GUISkin> skin = get_currentSkin();
    // Without a skin the input is still handled, only drawn with the empty style.
    return TextInput(position, text, skin.IsNull() ? GUIStyle::get_emptyStyle() : skin->get_textField());
}

Ref<System::String> GUI::TextInput(Rect position, Ref<System::String> text, Ref<GUIStyle> style)
{
    // The handlers write the edited text back into this content, so its text after the call is the
    // return value: the caller's own text if nothing changed it, the new text otherwise.
    const Ref<GUIContent> content = GUIContent::TempText(text);
    // The id is requested whatever the event type is. Ids depend on the order of requests within a
    // pass, so asking only for some events would shift the ids of later controls and give them
    // another control's state.
    const int32_t id = GUIUtility::GetControlID(0, FocusType::Keyboard, position);
    HandleTextInput(id, content, style, position);
    return content->get_text();
}

void GUI::HandleTextInput(int32_t id, Ref<GUIContent> content, Ref<GUIStyle> style, Rect position)
{
    GUIUtility::RequireInsideOnGUI();
    const Ref<TextEditor> editor = GUITextInputCpp::EditorOf(id);
    // The caller's text overwrites the editor's at each call, so the script owns the text and has
    // to pass the returned string back in next time, or the typing is lost. The backup comes after
    // this, so it is taken with the caller's text in place.
    editor->set_editedText(content->get_text());
    editor->StoreBackup();
    editor->set_editorRect(position);
    editor->editorStyle = style;
    editor->allowsNewlines = false;
    editor->controlId = id;
    editor->SyncFocus();
    if (TouchScreenKeyboard::get_isSupported())
        HandleTextInputOnTouchScreen(id, content, style, position, editor);
    else
        HandleTextInputWithKeys(id, content, style, position, editor);
    // Early returns in the two handlers come back to here, so scrolling is considered whichever
    // way they ended. By now the event may already be used.
    editor->ScrollIfEditingEvent(Event::get_current());
}

void GUI::HandleTextInputOnTouchScreen(int32_t id, Ref<GUIContent> content, Ref<GUIStyle> style, Rect position,
                                       Ref<TextEditor> editor)
{
    const Ref<Event> current = Event::get_current();
    switch (current->get_type())
    {
    case EventType::MouseDown:
    {
        if (!position.Contains(current->get_mousePosition()))
            return;
        GUIUtility::set_hotControl(id);
        // -1 means that no input has been active yet. An input that loses its turn must drop its
        // keyboard, or its next repaint would go on copying that keyboard's text. For example,
        // with input 7 active, a press on input 12 clears editor 7's keyboard and makes 12 the
        // active id.
        if (activeTextInputId != -1 && activeTextInputId != id)
            GUITextInputCpp::EditorOf(activeTextInputId)->touchKeyboard = nullptr;
        activeTextInputId = id;
        if (GUIUtility::get_keyboardControl() != id)
            GUIUtility::set_keyboardControl(id);
        editor->touchKeyboard = TouchScreenKeyboard::Open(content->get_text(), TouchScreenKeyboardType::Default, true,
                                                          false, false, false, System::String::New(u""), 0);
        GUIRecording::KeyboardOpened(editor->touchKeyboard);
        current->Use();
        return;
    }
    case EventType::MouseUp:
        // The press took the mouse; its release gives it back, or no other control could take it.
        if (GUIUtility::get_hotControl() == id)
        {
            GUIUtility::set_hotControl(0);
            current->Use();
        }
        return;
    case EventType::Repaint:
        if (!editor->touchKeyboard.IsNull())
        {
            // The text is copied before the status is tested, so what the keyboard holds when it
            // closes still arrives. While it stays visible the returned text follows the typing,
            // but the changed flag is raised once, at the repaint that finds it no longer visible.
            content->set_text(editor->touchKeyboard->get_text());
            if (editor->touchKeyboard->get_status() != TouchScreenKeyboard::Status::Visible)
            {
                editor->touchKeyboard = nullptr;
                set_changed(true);
            }
        }
        // Drawn after the copy above, so this repaint already shows the keyboard's latest text.
        style->Draw(position, content, id, false);
        // Only while a test records or waits for this input.
        if (GUIRecording::IsActive())
            GUIRecording::Record(GUICallKind::TextInput, position, content, style);
        return;
    default:
        return;
    }
}

void GUI::HandleTextInputWithKeys(int32_t id, Ref<GUIContent> content, Ref<GUIStyle> style, Rect position,
                                  Ref<TextEditor> editor)
{
    const Ref<Event> current = Event::get_current();
    bool changed = false;
    switch (current->get_type())
    {
    case EventType::MouseDown:
    {
        // A press outside leaves the focus alone and breaks instead of returning, so the code
        // after the switch still runs for an input that has the keyboard.
        if (!position.Contains(current->get_mousePosition()))
            break;
        // Being the hot control lets this input go on receiving the drag and the release after the
        // mouse has left its rectangle.
        GUIUtility::set_hotControl(id);
        GUIUtility::set_keyboardControl(id);
        editor->focused = true;
        // The caret must be placed before the word or paragraph selection below, which starts from
        // it.
        editor->PlaceCaretAt(current->get_mousePosition());
        const Ref<GUISkin> skin = GUISkin::CurrentSkinOrNull();
        const Ref<GUISettings> settings = skin.IsNull() ? Ref<GUISettings>() : skin->get_settings();
        const int32_t clicks = current->get_clickCount();
        // Two clicks select a word and three a paragraph, if the skin's settings allow it. One
        // click, four clicks, a missing skin or missing settings leave just the caret placed
        // above.
        if (clicks == GUITextInputCpp::kDoubleClick && !settings.IsNull() && settings->get_selectWordOnDoubleClick())
        {
            editor->SelectWordAtCaret();
            editor->SetWordDrag(true);
            editor->SetDragSnap(GUITextInputCpp::kSnapWords);
        }
        else if (clicks == GUITextInputCpp::kTripleClick && !settings.IsNull() &&
                 settings->get_selectLineOnTripleClick())
        {
            editor->SelectParagraphAtCaret();
            editor->SetWordDrag(true);
            editor->SetDragSnap(GUITextInputCpp::kSnapParagraphs);
        }
        current->Use();
        break;
    }
    case EventType::MouseDrag:
        if (GUIUtility::get_hotControl() != id)
            break;
        if (current->get_shift())
            editor->PlaceCaretAt(current->get_mousePosition());
        else
            editor->ExtendSelectionTo(current->get_mousePosition());
        current->Use();
        break;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() != id)
            break;
        // Ends the snapping a double or triple click began, so that the next plain drag selects
        // freely again.
        editor->SetWordDrag(false);
        GUIUtility::set_hotControl(0);
        current->Use();
        break;
    case EventType::KeyDown:
        if (GUIUtility::get_keyboardControl() != id)
            return;
        // The editor gets the key first, and only a key it declines is tried as typed text. A key
        // it takes counts as a change, whatever it did.
        if (editor->HandleKey(current))
        {
            current->Use();
            content->set_text(editor->get_editedText());
            changed = true;
        }
        else if (!GUITextInputCpp::TypeKey(current, style, editor, changed))
            return;
        break;
    case EventType::Repaint:
        // Without keyboard focus the style draws plain text; with it the editor draws, as it knows
        // the caret and selection.
        if (GUIUtility::get_keyboardControl() != id)
            style->Draw(position, content, id, false);
        else
            editor->DrawEditor(content->get_text());
        if (GUIRecording::IsActive())
            GUIRecording::Record(GUICallKind::TextInput, position, content, style);
        break;
    default:
        break;
    }
    // The focus is read again here because a press handled above may just have moved it to this
    // input.
    if (GUIUtility::get_keyboardControl() == id)
        GUIUtility::set_textFieldInput(true);
    if (changed)
    {
        set_changed(true);
        // Typed characters have so far changed only the editor; this copy carries them to the
        // content and so to the caller.
        content->set_text(editor->get_editedText());
        current->Use();
    }
}
} // namespace QuarnEngine
