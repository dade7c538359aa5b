// TextEditor's editing: inserting and erasing, the clipboard, the edit operations keys trigger and
// their key map, scrolling the caret into view and drawing the text with selection, caret and
// input-method composition.
#include "ScriptAPI/IMGUI/TextEditor.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include <algorithm>
#include <string>
#include <utility>

namespace QuarnEngine
{
using ScriptRuntime::Ref;

namespace TextEditorEditingCpp
{
// The modifier bit the key map ignores (caps lock).
constexpr int32_t kIgnoredModifier = static_cast<int32_t>(EventModifiers::CapsLock);
// The operating-system family whose key map follows macOS conventions.
constexpr OperatingSystemFamily kMacFamily = static_cast<OperatingSystemFamily>(1);

using Binding = std::pair<const char16_t*, EditOperation>;
using Op = EditOperation;

// These chords are bound on both platform families, before the family's own table. In a
// description "#" stands for shift, "^" for control, "&" for alt and "%" for command. "#backspace"
// is listed next to "backspace" because the lookup treats shift as part of the chord; without the
// entry, backspace with shift held would find no operation.
constexpr Binding kCommonKeys[] = {
    {u"left", Op::StepLeft},        {u"right", Op::StepRight},       {u"up", Op::StepUp},
    {u"down", Op::StepDown},        {u"#left", Op::ExtendLeft},      {u"#right", Op::ExtendRight},
    {u"#up", Op::ExtendUp},         {u"#down", Op::ExtendDown},      {u"delete", Op::EraseForward},
    {u"backspace", Op::EraseBackward}, {u"#backspace", Op::EraseBackward},
};

// Here command takes the clipboard and select-all chords, while control gives letter movements:
// "%a" selects everything but "^a" goes to the line start. Shift with home or end extends to the
// ends of the text, unlike the other table, where it stops at the visual line.
constexpr Binding kMacKeys[] = {
    {u"home", Op::ToVisualLineStart},        {u"end", Op::ToVisualLineEnd},
    {u"&left", Op::WordLeft},                {u"&right", Op::WordRight},
    {u"&up", Op::ParagraphUp},               {u"&down", Op::ParagraphDown},
    {u"%left", Op::ToVisualLineStart},       {u"%right", Op::ToVisualLineEnd},
    {u"%up", Op::ToTextStart},               {u"%down", Op::ToTextEnd},
    {u"#home", Op::ExtendToTextStart},       {u"#end", Op::ExtendToTextEnd},
    {u"#%left", Op::GrowToVisualLineStart},  {u"#%right", Op::GrowToVisualLineEnd},
    {u"#&up", Op::ExtendParagraphUp},        {u"#&down", Op::ExtendParagraphDown},
    {u"#&left", Op::ExtendWordLeft},         {u"#&right", Op::ExtendWordRight},
    {u"#^up", Op::ExtendParagraphUp},        {u"#^down", Op::ExtendParagraphDown},
    {u"#^a", Op::GrowToVisualLineStart},     {u"#^e", Op::GrowToVisualLineEnd},
    {u"#%up", Op::ExtendToTextStart},        {u"#%down", Op::ExtendToTextEnd},
    {u"%a", Op::SelectEverything},           {u"%x", Op::CutSelection},
    {u"%c", Op::CopySelection},              {u"%v", Op::PasteText},
    {u"^d", Op::EraseForward},               {u"^h", Op::EraseBackward},
    {u"^b", Op::StepLeft},                   {u"^f", Op::StepRight},
    {u"^a", Op::ToLineStart},                {u"^e", Op::ToLineEnd},
    {u"&delete", Op::EraseNextWord},         {u"&backspace", Op::ErasePreviousWord},
    {u"%backspace", Op::EraseToLineStart},
};

// Control takes the clipboard chords here, and the insert and delete keys give a second set:
// "^insert" copies, "#insert" pastes and "#delete" cuts. That last one is why "#delete" can't move
// into the common table as a plain erase.
constexpr Binding kOtherKeys[] = {
    {u"home", Op::ToVisualLineStart},         {u"end", Op::ToVisualLineEnd},
    {u"^left", Op::WordLeft},                 {u"^right", Op::WordRight},
    {u"^up", Op::ParagraphUp},                {u"^down", Op::ParagraphDown},
    {u"&left", Op::PreviousWordEndMove},      {u"&right", Op::NextWordStartMove},
    {u"&up", Op::ParagraphUp},                {u"&down", Op::ParagraphDown},
    {u"#^left", Op::ExtendToPreviousWordEnd}, {u"#^right", Op::ExtendToNextWordStart},
    {u"#^up", Op::ExtendParagraphUp},         {u"#^down", Op::ExtendParagraphDown},
    {u"#home", Op::ExtendToVisualLineStart},  {u"#end", Op::ExtendToVisualLineEnd},
    {u"^delete", Op::EraseNextWord},          {u"^backspace", Op::ErasePreviousWord},
    {u"%backspace", Op::EraseToLineStart},    {u"^a", Op::SelectEverything},
    {u"^x", Op::CutSelection},                {u"^c", Op::CopySelection},
    {u"^v", Op::PasteText},                   {u"#delete", Op::CutSelection},
    {u"^insert", Op::CopySelection},          {u"#insert", Op::PasteText},
};

// Taking the table by reference to an array lets N be deduced, so a row added to a table is bound
// without a count to keep in step.
template <size_t N> void BindAll(const Binding (&bindings)[N])
{
    for (const Binding& binding : bindings)
        TextEditor::BindKey(System::String::New(binding.first), binding.second);
}

// Text that arrives as a pasted line break pair becomes one space, like each lone break.
constexpr char16_t kCarriageReturnLineFeed[] = u"\r\n";
} // namespace TextEditorEditingCpp

// The map is built on first use and then kept; later calls return at once. HandleKey calls this
// before each lookup, so no separate set-up step is needed.
void TextEditor::BuildKeyMap()
{
    if (!keyOperations.IsNull())
        return;
    // The dictionary has to exist before the first BindAll, since BindKey writes straight into
    // keyOperations.
    keyOperations = ScriptRuntime::New<System::Collections::Generic::Dictionary<Event, int32_t>>();
    TextEditorEditingCpp::BindAll(TextEditorEditingCpp::kCommonKeys);
    if (SystemInfo::GetOperatingSystemFamily() == TextEditorEditingCpp::kMacFamily)
        TextEditorEditingCpp::BindAll(TextEditorEditingCpp::kMacKeys);
    else
        TextEditorEditingCpp::BindAll(TextEditorEditingCpp::kOtherKeys);
}

// Requires keyOperations to be set already. Binding the same chord twice replaces the earlier
// operation instead of failing, so a later table would win over the common one.
void TextEditor::BindKey(Ref<System::String> key, EditOperation operation)
{
    keyOperations->set_Item(Event::FromKeyDescription(key), static_cast<int32_t>(operation));
}

// The result tells whether the key had a binding, not whether the text changed: a mapped "left" at
// the start of the text still gives true. What RunOperation returns is dropped here.
bool TextEditor::HandleKey(Ref<Event> event)
{
    BuildKeyMap();
    const EventModifiers kept = event->get_modifiers();
    // Modifiers take part in the match, so with caps lock on "left" would miss its entry. The bit
    // is cleared on the caller's own event for the lookup and stays cleared while the operation
    // runs.
    event->set_modifiers(
        static_cast<EventModifiers>(static_cast<int32_t>(kept) & ~TextEditorEditingCpp::kIgnoredModifier));
    int32_t operation = 0;
    const bool mapped = keyOperations->TryGetValue(event, ScriptRuntime::Out(operation));
    if (mapped)
        RunOperation(static_cast<EditOperation>(operation));
    // The caller's event gets its full modifiers back, caps lock included, whether or not a
    // binding was found.
    event->set_modifiers(kept);
    return mapped;
}

// True means that the operation edited the text. Copying, moving and selecting give false, and so
// does an erase that had nothing to remove.
bool TextEditor::RunOperation(EditOperation operation)
{
    // Set before any operation runs, so that the next ScrollCaretIntoView brings the caret into
    // view, even after a copy or an erase that did nothing.
    revealCaret = true;
    switch (operation)
    {
    case EditOperation::EraseForward:
        return EraseForward();
    case EditOperation::EraseBackward:
        return EraseBackward();
    case EditOperation::ErasePreviousWord:
        return ErasePreviousWord();
    case EditOperation::EraseNextWord:
        return EraseNextWord();
    case EditOperation::EraseToLineStart:
        return EraseToLineStart();
    case EditOperation::CutSelection:
        return CutSelection();
    case EditOperation::CopySelection:
        CopySelection();
        return false;
    case EditOperation::PasteText:
        return PasteText();
    default:
        break;
    }
    // The movement group is tried first and the extension group only if that declines. An
    // operation that neither group nor the switch above knows is logged by its number and
    // otherwise ignored.
    if (!RunMovement(operation) && !RunExtension(operation))
        Debug::Log(System::String::FromUtf8("TextEditor: no action for the edit operation " +
                                            std::to_string(static_cast<int32_t>(operation))));
    return false;
}

// Here true means that the operation belongs to this group, not that the caret moved. A new
// movement needs a case here, or RunOperation goes on to the extensions and then logs it.
bool TextEditor::RunMovement(EditOperation operation)
{
    switch (operation)
    {
    case EditOperation::StepLeft: StepLeft(); return true;
    case EditOperation::StepRight: StepRight(); return true;
    case EditOperation::StepUp: StepUp(); return true;
    case EditOperation::StepDown: StepDown(); return true;
    case EditOperation::ToLineStart: ToLineStart(); return true;
    case EditOperation::ToLineEnd: ToLineEnd(); return true;
    case EditOperation::ToTextStart: ToTextStart(); return true;
    case EditOperation::ToTextEnd: ToTextEnd(); return true;
    case EditOperation::ToVisualLineStart: ToVisualLineStart(); return true;
    case EditOperation::ToVisualLineEnd: ToVisualLineEnd(); return true;
    case EditOperation::WordLeft: WordLeft(); return true;
    case EditOperation::WordRight: WordRight(); return true;
    case EditOperation::ParagraphDown: ParagraphDown(); return true;
    case EditOperation::ParagraphUp: ParagraphUp(); return true;
    case EditOperation::NextWordStartMove: NextWordStartMove(); return true;
    case EditOperation::PreviousWordEndMove: PreviousWordEndMove(); return true;
    case EditOperation::SelectEverything: SelectEverything(); return true;
    case EditOperation::CollapseToCaret: CollapseToCaret(); return true;
    default: return false;
    }
}

// Follows the same convention as RunMovement: the result reports that a case matched, and
// RunOperation doesn't pass it on to its caller.
bool TextEditor::RunExtension(EditOperation operation)
{
    switch (operation)
    {
    case EditOperation::ExtendLeft: ExtendLeft(); return true;
    case EditOperation::ExtendRight: ExtendRight(); return true;
    case EditOperation::ExtendUp: ExtendUp(); return true;
    case EditOperation::ExtendDown: ExtendDown(); return true;
    case EditOperation::ExtendToTextStart: ExtendToTextStart(); return true;
    case EditOperation::ExtendToTextEnd: ExtendToTextEnd(); return true;
    case EditOperation::GrowToVisualLineStart: GrowToVisualLineStart(); return true;
    case EditOperation::GrowToVisualLineEnd: GrowToVisualLineEnd(); return true;
    case EditOperation::ExtendToVisualLineStart: ExtendToVisualLineStart(); return true;
    case EditOperation::ExtendToVisualLineEnd: ExtendToVisualLineEnd(); return true;
    case EditOperation::ExtendWordLeft: ExtendWordLeft(); return true;
    case EditOperation::ExtendWordRight: ExtendWordRight(); return true;
    case EditOperation::ExtendToPreviousWordEnd: ExtendToPreviousWordEnd(); return true;
    case EditOperation::ExtendToNextWordStart: ExtendToNextWordStart(); return true;
    case EditOperation::ExtendParagraphUp: ExtendParagraphUp(); return true;
    case EditOperation::ExtendParagraphDown: ExtendParagraphDown(); return true;
    default: return false;
    }
}

// Inserts one UTF-16 unit, so a character outside the basic plane takes two calls, one for each
// surrogate. A selection is replaced by the first of them.
void TextEditor::InsertCharacter(char16_t character)
{
    ReplaceSelectionWith(System::String::New(std::u16string_view(&character, 1)));
}

// Typing and pasting both end up here. With "hello", the caret at 1 and the selection index at 3,
// inserting "XY" first leaves "hlo", then gives "hXYlo" with both indices at 3. A null replacement
// inserts nothing, so it just deletes the selection.
void TextEditor::ReplaceSelectionWith(Ref<System::String> replacement)
{
    RemoveSelection();
    const std::u16string_view inserted = replacement.IsNull() ? std::u16string_view() : replacement->View();
    // The units are copied after RemoveSelection, because the insertion must work on the shortened
    // text and the collapsed caret.
    std::u16string text(Units());
    // A caret past the end is pulled back to the length, since insert throws for a position beyond
    // the string.
    const size_t at = static_cast<size_t>(std::min(get_caretIndex(), static_cast<int32_t>(text.size())));
    text.insert(at, inserted);
    // The text is stored before the indices: the new end can lie beyond the old text, as when
    // appending to it.
    set_editedText(System::String::New(text));
    const int32_t end = static_cast<int32_t>(at + inserted.size());
    set_caretIndex(end);
    set_selectionIndex(end);
    ResetAltCaret();
}

// Erases the half-open range from start up to but not including end. Callers must pass 0 <= start
// <= end with start within the text: a start beyond it throws, and a negative difference would
// turn into a huge count and erase the whole tail. The caret and selection indices aren't adjusted
// here, so callers move them when they lie after start.
void TextEditor::RemoveRange(int32_t start, int32_t end)
{
    std::u16string text(Units());
    text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    set_editedText(System::String::New(text));
}

// Returns false and changes nothing when the selection is empty, which lets callers use the result
// as "text changed".
bool TextEditor::RemoveSelection()
{
    if (!SelectionNonEmpty())
        return false;
    const int32_t low = std::min(get_caretIndex(), get_selectionIndex());
    const int32_t high = std::max(get_caretIndex(), get_selectionIndex());
    // The caret may be at either end of the selection. Only the index at the high end has to move:
    // with the caret at 2 and the selection index at 5, units 2 to 4 go and the selection index
    // becomes 2, which leaves an empty selection.
    const bool caretIsLow = get_caretIndex() < get_selectionIndex();
    RemoveRange(low, high);
    if (caretIsLow)
        set_selectionIndex(low);
    else
        set_caretIndex(low);
    ResetAltCaret();
    return true;
}

// A selection is erased as a whole instead of the next character, as in the other erase
// operations. At the end of the text there is nothing to erase and the result is false.
bool TextEditor::EraseForward()
{
    if (SelectionNonEmpty())
        return RemoveSelection();
    if (get_caretIndex() >= Length())
        return false;
    // The range ends where NextCodePoint says rather than at caret + 1, so that a surrogate pair
    // isn't split. The caret stays put, because the erased units lie after it.
    RemoveRange(get_caretIndex(), NextCodePoint(get_caretIndex()));
    return true;
}

bool TextEditor::EraseBackward()
{
    if (SelectionNonEmpty())
        return RemoveSelection();
    if (get_caretIndex() <= 0)
        return false;
    // The start is kept in a local because it is needed twice: as the low end of the range and,
    // once the text is shorter, as the new caret position.
    const int32_t start = PreviousCodePoint(get_caretIndex());
    RemoveRange(start, get_caretIndex());
    Collapse(start);
    ResetAltCaret();
    return true;
}

bool TextEditor::ErasePreviousWord()
{
    if (SelectionNonEmpty())
        return RemoveSelection();
    // With no word end before the caret, the position found equals the caret and nothing is
    // erased.
    const int32_t p = PreviousWordEnd(get_caretIndex());
    if (p == get_caretIndex())
        return false;
    RemoveRange(p, get_caretIndex());
    Collapse(p);
    return true;
}

// The caret keeps its index, since the text up to the next word start is taken from behind it.
bool TextEditor::EraseNextWord()
{
    if (SelectionNonEmpty())
        return RemoveSelection();
    const int32_t p = NextWordStart(get_caretIndex());
    if (get_caretIndex() >= Length())
        return false;
    RemoveRange(get_caretIndex(), p);
    return true;
}

bool TextEditor::EraseToLineStart()
{
    if (SelectionNonEmpty())
        return RemoveSelection();
    const int32_t caret = get_caretIndex();
    // The search starts one unit before the caret. In "ab\ncd" with the caret at 5 it finds the
    // line feed at 2 and gives 3, so "cd" goes. With the caret at 3 it gives 3 again and nothing
    // is erased: the line break itself is kept. A caret at 0 skips the search, which would
    // otherwise begin at -1.
    const int32_t p = caret > 0 ? AfterLineFeedAtOrBefore(caret - 1) : 0;
    if (p == caret)
        return false;
    RemoveRange(p, caret);
    Collapse(p);
    return true;
}

// An empty selection leaves the clipboard as it was, and masked text isn't copied out. The copied
// string is the style's rendered text for the selection, not a slice of the edited units.
void TextEditor::CopySelection()
{
    if (!SelectionNonEmpty() || masksText)
        return;
    GUIUtility::set_systemCopyBuffer(editorStyle->Internal_GetSelectedRenderedText(
        get_LocalRect(), editedContent, get_selectionIndex(), get_caretIndex()));
}

bool TextEditor::CutSelection()
{
    // Checked before the removal as well as in CopySelection: without it, cutting masked text
    // would delete the selection while putting nothing on the clipboard.
    if (masksText)
        return false;
    CopySelection();
    return RemoveSelection();
}

// An empty clipboard returns false before the selection is touched, so a paste with nothing to
// insert doesn't delete what is selected.
bool TextEditor::PasteText()
{
    Ref<System::String> pasted = GUIUtility::get_systemCopyBuffer();
    if (pasted.IsNull() || pasted->GetLength() == 0)
        return false;
    // Flattening comes before insertion, so a single-line field doesn't receive line breaks from
    // the clipboard.
    if (!allowsNewlines)
        pasted = FlattenLineBreaks(pasted);
    ReplaceSelectionWith(pasted);
    return true;
}

Ref<System::String> TextEditor::FlattenLineBreaks(Ref<System::String> text)
{
    const Ref<System::String> pair = System::String::New(TextEditorEditingCpp::kCarriageReturnLineFeed);
    // The pair has to be replaced first. "a\r\nb" then becomes "a b"; replacing the single
    // characters first would leave two spaces.
    return text->Replace(pair.Get(), System::String::New(u" ").Get())->Replace(u'\n', u' ')->Replace(u'\r', u' ');
}

void TextEditor::ScrollIfEditingEvent(Ref<Event> event)
{
    const EventType type = event->get_type();
    // Repaint and layout events leave the scroll alone, and a pending revealCaret waits for the
    // next event of another type.
    if (type != EventType::Repaint && type != EventType::Layout)
        ScrollCaretIntoView();
}

// Works out textScroll from the caret, the content size and the padding. Each axis scrolls by the
// smallest amount that shows the caret, and goes back to 0 when the content fits.
void TextEditor::ScrollCaretIntoView()
{
    const Ref<GUIStyle> style = editorStyle;
    const Ref<RectOffset> padding = style->get_padding();
    const Rect outer = get_editorRect();
    const float left = static_cast<float>(padding->get_left());
    const float top = static_cast<float>(padding->get_top());
    const float bottom = static_cast<float>(padding->get_bottom());
    const float innerWidth = outer.get_width() - static_cast<float>(padding->get_horizontal());
    const float innerHeight = outer.get_height() - static_cast<float>(padding->get_vertical());
    // Measured against a rectangle at the origin, so the position is relative to the editor box
    // and can be compared with the scroll values directly.
    caretPixelPos = style->GetCursorPixelPosition(Rect{0.0f, 0.0f, outer.get_width(), outer.get_height()},
                                                  editedContent, get_caretIndex());
    const float cx = caretPixelPos.x;
    const float cy = caretPixelPos.y;
    const float contentWidth = style->CalcSize(editedContent).x;
    const float contentHeight = style->CalcHeight(editedContent, outer.get_width());
    const float lineHeight = style->get_lineHeight();
    float sx = textScroll.x;
    float sy = textScroll.y;
    if (contentWidth < outer.get_width())
        sx = 0.0f;
    else if (revealCaret)
    {
        // With an inner width of 100, no scroll and the caret at x 150, 151 exceeds 100 and the
        // scroll becomes 50.
        if (cx + 1.0f > sx + innerWidth)
            sx = cx - innerWidth;
        // A caret hidden on the left pulls the scroll back to its position less the left padding:
        // at x 20 with padding 4, the scroll becomes 16.
        if (cx < sx + left)
            sx = cx - left;
    }
    if (contentHeight < innerHeight)
        sy = 0.0f;
    else
    {
        if (revealCaret)
        {
            // The whole caret line must fit, hence the line height: y 200, line height 15, inner
            // height 100 and top padding 3 scroll to 112.
            if (cy + lineHeight > sy + innerHeight + top)
                sy = cy - innerHeight - top + lineHeight;
            if (cy < sy + top)
                sy = cy - top;
        }
        // Runs even without revealCaret, so that text which got shorter doesn't leave a gap below.
        // Content 150 high, inner height 100, padding 3 above and below and scroll 80 leave 70
        // where 106 is needed, so the scroll drops to 44.
        if (sy > 0.0f && contentHeight - sy < innerHeight + top + bottom)
            sy = contentHeight - innerHeight - top - bottom;
    }
    // The step above can go below zero when the content is taller than the inner height but not
    // than the padded one: 102 in the same example gives -4, which becomes 0.
    textScroll = Vector2{sx, Mathf::Max(sy, 0.0f)};
    // The request is used up, so later events leave the scroll where it is until another operation
    // asks again.
    revealCaret = false;
}

// Draws by changing shared objects for a moment: the content's text and the style's content and
// clip offsets are set, used for measuring and drawing, and put back at the end. An early return
// added in between would have to restore them too. It needs a current event, whose mouse position
// decides the hover state.
void TextEditor::DrawEditor(Ref<System::String> shownText)
{
    const Ref<System::String> kept = editedContent->get_text();
    const Ref<System::String> composition = GUIUtility::get_compositionString();
    const int32_t compositionLength = composition.IsNull() ? 0 : composition->GetLength();
    const std::u16string_view shown = shownText.IsNull() ? std::u16string_view() : shownText->View();
    // The shown text may be shorter than the edited one, so the indices are limited to its length
    // before it is sliced.
    const size_t caret = std::min(static_cast<size_t>(get_caretIndex()), shown.size());
    const size_t selection = std::min(static_cast<size_t>(get_selectionIndex()), shown.size());
    int32_t measured = get_caretIndex();
    if (compositionLength > 0)
    {
        // The composition shows at the caret in place of the selection, on screen only.
        std::u16string composed(shown.substr(0, caret));
        composed.append(composition->View());
        composed.append(shown.substr(selection));
        editedContent->set_text(System::String::New(composed));
        // The caret is measured behind the composition: a caret at 3 with two composed units is
        // measured at 5.
        measured += compositionLength;
    }
    else
        editedContent->set_text(shownText);
    const Rect rect = get_editorRect();
    caretPixelPos = editorStyle->GetCursorPixelPosition(Rect{0.0f, 0.0f, rect.get_width(), rect.get_height()},
                                                        editedContent, measured);
    const Vector2 keptOffset = editorStyle->get_contentOffset();
    // The scroll moves the text by way of the style's offset. The caret was measured before this,
    // so the composition position below subtracts the scroll itself.
    editorStyle->set_contentOffset(Vector2{keptOffset.x - textScroll.x, keptOffset.y - textScroll.y});
    editorStyle->set_Internal_clipOffset(textScroll);
    // Converts from the editor box to the surrounding GUI space, one line below the caret's top.
    // Caret x 40, box x 10 and scroll 15 give 35.
    GUIUtility::set_compositionCursorPos(Vector2{caretPixelPos.x + rect.get_x() - textScroll.x,
                                                 caretPixelPos.y + rect.get_y() + editorStyle->get_lineHeight() -
                                                     textScroll.y});
    const Ref<GUISkin> skin = GUISkin::CurrentSkinOrNull();
    const Color caretColor = skin.IsNull() ? Color{1.0f, 1.0f, 1.0f, 1.0f}
                                           : GUIStyle::CaretColorAt(skin->get_settings()->get_cursorFlashSpeed(),
                                                                    GUIStyle::CaretElapsed(),
                                                                    skin->get_settings()->get_cursorColor());
    const Color selectionColor =
        skin.IsNull() ? Color{0.5f, 0.5f, 1.0f, 1.0f} : skin->get_settings()->get_selectionColor();
    const Ref<Event> current = Event::get_current();
    const bool hover = rect.Contains(current->get_mousePosition());
    const bool active = GUIUtility::get_hotControl() == controlId;
    const bool keyboardFocus = GUIUtility::get_keyboardControl() == controlId && GUIStyle::showKeyboardFocus;
    // During a composition the highlighted range is the composed text, starting at the caret;
    // otherwise it is the selection.
    if (compositionLength > 0)
        editorStyle->Internal_DrawWithTextSelection(rect, editedContent, hover, active, false, keyboardFocus, true,
                                                    get_caretIndex(), get_caretIndex() + compositionLength, caretColor,
                                                    selectionColor);
    else
        editorStyle->Internal_DrawWithTextSelection(rect, editedContent, hover, active, false, keyboardFocus, false,
                                                    get_caretIndex(), get_selectionIndex(), caretColor,
                                                    selectionColor);
    // An index of -1 means that there is no second caret to draw.
    if (altCaretIndex != -1)
        editorStyle->Internal_DrawCursor(rect, editedContent, altCaretIndex, caretColor);
    // Without this the next draw would start from the scrolled offset and shift the text by the
    // scroll once more.
    editorStyle->set_contentOffset(keptOffset);
    editorStyle->set_Internal_clipOffset(Vector2{0.0f, 0.0f});
    // Scrolling and copying read editedContent, so the composed or substituted text must not stay
    // in it.
    editedContent->set_text(kept);
}
} // namespace QuarnEngine
