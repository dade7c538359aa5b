// TextEditor's indices, word boundaries, caret movement, selection, mouse placement and focus.
#include "ScriptAPI/IMGUI/TextEditor.h"

#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "StandIns/ScriptRuntime/Char.h"

#include <algorithm>

namespace QuarnEngine
{
using ScriptRuntime::Ref;

namespace TextEditorCpp
{
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kTab = u'\t';
constexpr char16_t kSpace = u' ';
constexpr char16_t kApostrophe = u'\'';
// How far right of a point the end of its visual line is looked for.
constexpr float kFarRight = 5000.0f;
// A step down lands this far below the line height, inside the next line.
constexpr float kLineStepSlack = 5.0f;

// The second unit of a surrogate pair; an index that points at one would split the pair.
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
} // namespace TextEditorCpp

// The other methods use the style and the content without a null check, so both must be set from
// the start.
void TextEditor::Ctor()
{
    editorStyle = GUIStyle::get_emptyStyle();
    editedContent = ScriptRuntime::New<GUIContent>();
}

// The view does not own the text. Fetch it again after the text changes instead of keeping it.
std::u16string_view TextEditor::Units()
{
    const Ref<System::String> text = editedContent->get_text();
    return text.IsNull() ? std::u16string_view() : text->View();
}

int32_t TextEditor::Length()
{
    return static_cast<int32_t>(Units().size());
}

Ref<System::String> TextEditor::get_editedText()
{
    const Ref<System::String> text = editedContent->get_text();
    return text.IsNull() ? System::String::New(u"") : text;
}

void TextEditor::set_editedText(Ref<System::String> value)
{
    editedContent->set_text(value.IsNull() ? System::String::New(u"") : value);
    // The new text may be shorter or have a pair at the old index: a caret at 10 in a text of 3
    // units becomes 3. The fields are written directly, so neither CaretMoved nor SelectionMoved
    // runs.
    m_CaretIndex = SnapToCodePoint(m_CaretIndex);
    m_SelectionIndex = SnapToCodePoint(m_SelectionIndex);
}

void TextEditor::set_caretIndex(int32_t value)
{
    const int32_t previous = m_CaretIndex;
    m_CaretIndex = SnapToCodePoint(value);
    // Compared after snapping, so a request that ends up at the old index neither reveals the
    // caret nor calls CaretMoved.
    if (m_CaretIndex != previous)
    {
        revealCaret = true;
        CaretMoved();
    }
}

void TextEditor::set_selectionIndex(int32_t value)
{
    const int32_t previous = m_SelectionIndex;
    m_SelectionIndex = SnapToCodePoint(value);
    if (m_SelectionIndex != previous)
        SelectionMoved();
}

void TextEditor::set_editorRect(Rect value)
{
    if (value == m_EditorRect)
        return;
    m_EditorRect = value;
    ScrollCaretIntoView();
}

int32_t TextEditor::ClampIndex(int32_t index)
{
    return std::clamp(index, 0, Length());
}

bool TextEditor::IsCodePointBoundary(int32_t index)
{
    const int32_t length = Length();
    if (index < 0 || index > length)
        return false;
    // Both ends of the text count as boundaries, and the test also keeps the read below from going
    // past the last unit.
    if (index == 0 || index == length)
        return true;
    return !TextEditorCpp::IsLowSurrogate(Units()[static_cast<size_t>(index)]);
}

// Clamps first, then moves forward out of a split pair. With a pair at units 1 and 2 of a 4 unit
// text, index 2 becomes 3 and index 9 becomes 4.
int32_t TextEditor::SnapToCodePoint(int32_t index)
{
    index = ClampIndex(index);
    return IsCodePointBoundary(index) ? index : NextCodePoint(index);
}

int32_t TextEditor::NextCodePoint(int32_t index)
{
    const std::u16string_view units = Units();
    const int32_t length = static_cast<int32_t>(units.size());
    if (index < length)
        ++index;
    while (index < length && TextEditorCpp::IsLowSurrogate(units[static_cast<size_t>(index)]))
        ++index;
    return index;
}

// Steps back over a whole pair: with a pair at 1 and 2, index 3 gives 1. Stays at 0 there, and
// needs an index no greater than the length.
int32_t TextEditor::PreviousCodePoint(int32_t index)
{
    const std::u16string_view units = Units();
    if (index > 0)
        --index;
    while (index > 0 && TextEditorCpp::IsLowSurrogate(units[static_cast<size_t>(index)]))
        --index;
    return index;
}

// Gives the index of the line feed itself, or the text length when none follows. In "ab\ncd", 0
// gives 2 and 3 gives 5.
int32_t TextEditor::LineEndFrom(int32_t start)
{
    const std::u16string_view units = Units();
    const size_t found = units.find(TextEditorCpp::kLineFeed, static_cast<size_t>(std::max(start, 0)));
    return found == std::u16string_view::npos ? static_cast<int32_t>(units.size()) : static_cast<int32_t>(found);
}

// A line feed at index counts too, so callers pass a smaller index to find the start of the line
// that ends there. In "ab\ncd", 1 gives 0 and 2 gives 3.
int32_t TextEditor::AfterLineFeedAtOrBefore(int32_t index)
{
    const std::u16string_view units = Units();
    if (index < 0 || units.empty())
        return 0;
    const size_t found = units.rfind(TextEditorCpp::kLineFeed, static_cast<size_t>(index));
    return found == std::u16string_view::npos ? 0 : static_cast<int32_t>(found) + 1;
}

Vector2 TextEditor::PixelOf(int32_t index)
{
    return editorStyle->GetCursorPixelPosition(get_LocalRect(), editedContent, index);
}

int32_t TextEditor::IndexUnder(Vector2 point)
{
    return editorStyle->GetCursorStringIndex(get_LocalRect(), editedContent, point);
}

// Asks the style which index lies at the left edge at this height, so a wrapped line has its own
// start, unlike the searches for line feeds.
int32_t TextEditor::VisualLineStart(int32_t index)
{
    return IndexUnder(Vector2{0.0f, PixelOf(index).y});
}

int32_t TextEditor::VisualLineEnd(int32_t index)
{
    const Vector2 pixel = PixelOf(index);
    return IndexUnder(Vector2{pixel.x + TextEditorCpp::kFarRight, pixel.y});
}

void TextEditor::MeasureCaretPixels()
{
    caretPixelPos = PixelOf(m_CaretIndex);
    selectionPixelPos = PixelOf(m_SelectionIndex);
}

// Reads a unit at index, so index must be below the length; the loops that call this test that
// first.
CharClass TextEditor::ClassAt(int32_t index)
{
    const char16_t c = Units()[static_cast<size_t>(index)];
    if (System::Char::IsWhiteSpace(c))
        return CharClass::WhiteSpace;
    if (System::Char::IsLetterOrDigit(c) || c == TextEditorCpp::kApostrophe)
        return CharClass::Word;
    return CharClass::Other;
}

// Skips to the next word and then past it. In "ab, cd", 0 gives 2 and 2 gives 6; with no word
// ahead the result is the text length.
int32_t TextEditor::NextWordEnd(int32_t index)
{
    const int32_t length = Length();
    while (index < length && ClassAt(index) != CharClass::Word)
        index = NextCodePoint(index);
    while (index < length && ClassAt(index) == CharClass::Word)
        index = NextCodePoint(index);
    return index;
}

// Goes back to a word and then to its first character. In "ab, cd", 6 gives 4 and 4 gives 0; with
// no word before index the result is 0.
int32_t TextEditor::PreviousWordStart(int32_t index)
{
    while (true)
    {
        if (index <= 0)
            return 0;
        index = PreviousCodePoint(index);
        if (ClassAt(index) == CharClass::Word)
            break;
    }
    while (index > 0)
    {
        const int32_t previous = PreviousCodePoint(index);
        if (ClassAt(previous) != CharClass::Word)
            break;
        index = previous;
    }
    return ClassAt(index) == CharClass::Word ? index : NextCodePoint(index);
}

// Leaves the current run, then skips white space if it begins with a space. In "ab, cd", 0 gives
// 2, since punctuation is a run of its own, and 2 gives 4.
int32_t TextEditor::NextWordStart(int32_t index)
{
    const int32_t length = Length();
    if (index >= length)
        return length;
    const CharClass c = ClassAt(index);
    if (c != CharClass::WhiteSpace)
    {
        while (index < length && ClassAt(index) == c)
            index = NextCodePoint(index);
    }
    else
    {
        const char16_t unit = Units()[static_cast<size_t>(index)];
        // A tab or line feed under the index is a stop of its own, passed one at a time.
        if (unit == TextEditorCpp::kTab || unit == TextEditorCpp::kLineFeed)
            return NextCodePoint(index);
    }
    if (index >= length)
        return length;
    if (Units()[static_cast<size_t>(index)] == TextEditorCpp::kSpace)
    {
        while (index < length && ClassAt(index) == CharClass::WhiteSpace)
            index = NextCodePoint(index);
    }
    return index;
}

// Goes back over spaces and then to the start of the run before them. In "ab, cd", 6 gives 4 and 4
// gives 2. A tab or line feed met on the way is where it stops.
int32_t TextEditor::PreviousWordEnd(int32_t index)
{
    if (index <= 0)
        return 0;
    index = PreviousCodePoint(index);
    while (index > 0 && Units()[static_cast<size_t>(index)] == TextEditorCpp::kSpace)
        index = PreviousCodePoint(index);
    const CharClass c = ClassAt(index);
    if (c == CharClass::WhiteSpace)
        return index;
    while (index > 0 && ClassAt(PreviousCodePoint(index)) == c)
        index = PreviousCodePoint(index);
    return index;
}

// Finds one edge of the run that holds index: in "ab, cd", 5 gives 6 forward and 4 backward.
int32_t TextEditor::ClassRunEnd(int32_t index, bool forward)
{
    const int32_t length = Length();
    if (length == 0)
        return 0;
    // There is no character at the end of the text, so the last one decides; this lets a word be
    // selected with the caret behind it.
    if (index >= length)
        index = PreviousCodePoint(length);
    const CharClass c = ClassAt(index);
    if (forward)
    {
        while (index < length && ClassAt(index) == c)
            index = NextCodePoint(index);
        return index;
    }
    while (index > 0)
    {
        const int32_t previous = PreviousCodePoint(index);
        if (ClassAt(previous) != c)
            return index;
        index = previous;
    }
    return ClassAt(0) == c ? 0 : NextCodePoint(0);
}

// Takes the target by value, so callers can work it out from both ends before either one moves.
void TextEditor::Collapse(int32_t index)
{
    set_caretIndex(index);
    set_selectionIndex(index);
}

void TextEditor::StepLeft()
{
    ResetAltCaret();
    if (!SelectionNonEmpty())
    {
        set_caretIndex(PreviousCodePoint(m_CaretIndex));
        set_selectionIndex(m_CaretIndex);
        return;
    }
    // With a selection the key only drops it, at its left end: 2 to 5 becomes 2, not 1.
    Collapse(std::min(m_CaretIndex, m_SelectionIndex));
}

void TextEditor::StepRight()
{
    ResetAltCaret();
    if (!SelectionNonEmpty())
    {
        set_caretIndex(NextCodePoint(m_CaretIndex));
        // Gaining focus here can move both ends, so the selection end is set afterwards, from
        // wherever the caret then is.
        CheckFocus();
        set_selectionIndex(m_CaretIndex);
        return;
    }
    Collapse(std::max(m_CaretIndex, m_SelectionIndex));
}

void TextEditor::StepUp()
{
    Collapse(std::max(m_CaretIndex, m_SelectionIndex));
    MeasureCaretPixels();
    // One pixel above the caret's position falls in the visual line above, at the same x. The
    // pixels must be measured after the collapse, or they would belong to the old caret.
    Collapse(IndexUnder(Vector2{caretPixelPos.x, caretPixelPos.y - 1.0f}));
    if (m_CaretIndex == 0)
        ResetAltCaret();
}

void TextEditor::StepDown()
{
    Collapse(std::min(m_CaretIndex, m_SelectionIndex));
    MeasureCaretPixels();
    Collapse(IndexUnder(
        Vector2{caretPixelPos.x, caretPixelPos.y + editorStyle->get_lineHeight() + TextEditorCpp::kLineStepSlack}));
    if (m_CaretIndex == Length())
        ResetAltCaret();
}

void TextEditor::ToLineStart()
{
    const int32_t p = std::min(m_CaretIndex, m_SelectionIndex);
    // Searching from p - 1 leaves out a line feed at p, which ends this line. In "ab\ncd", a caret
    // at 2 goes to 0; searching from 2 would give 3.
    Collapse(p > 0 ? AfterLineFeedAtOrBefore(p - 1) : 0);
}

void TextEditor::ToLineEnd()
{
    Collapse(LineEndFrom(std::max(m_CaretIndex, m_SelectionIndex)));
}

void TextEditor::ToTextStart()
{
    Collapse(0);
}

void TextEditor::ToTextEnd()
{
    Collapse(Length());
}

void TextEditor::ToVisualLineStart()
{
    Collapse(VisualLineStart(std::min(m_CaretIndex, m_SelectionIndex)));
}

void TextEditor::ToVisualLineEnd()
{
    Collapse(VisualLineEnd(std::max(m_CaretIndex, m_SelectionIndex)));
}

void TextEditor::WordLeft()
{
    // Starts from the left end of the selection, whichever end the caret is.
    set_caretIndex(std::min(m_CaretIndex, m_SelectionIndex));
    set_caretIndex(PreviousWordStart(m_CaretIndex));
    set_selectionIndex(m_CaretIndex);
}

void TextEditor::WordRight()
{
    set_caretIndex(std::max(m_CaretIndex, m_SelectionIndex));
    Collapse(NextWordEnd(m_CaretIndex));
    ResetAltCaret();
}

void TextEditor::ParagraphDown()
{
    set_caretIndex(std::max(m_CaretIndex, m_SelectionIndex));
    // The + 1 gets past a line feed under the caret; without it a second press would not move. In
    // "ab\ncd", 0 goes to 2 and then 2 goes to 5.
    if (m_CaretIndex < Length())
        Collapse(LineEndFrom(m_CaretIndex + 1));
}

void TextEditor::ParagraphUp()
{
    set_caretIndex(std::min(m_CaretIndex, m_SelectionIndex));
    // The - 2 skips the line feed just before a caret at a line start. In "ab\ncd", 5 goes to 3
    // and then 3 goes to 0; with - 1 the caret would stay at 3.
    Collapse(m_CaretIndex > 1 ? AfterLineFeedAtOrBefore(m_CaretIndex - 2) : 0);
}

void TextEditor::NextWordStartMove()
{
    ResetAltCaret();
    if (SelectionNonEmpty())
        StepRight();
    else
        Collapse(NextWordStart(m_CaretIndex));
}

void TextEditor::PreviousWordEndMove()
{
    ResetAltCaret();
    if (SelectionNonEmpty())
        StepLeft();
    else
        Collapse(PreviousWordEnd(m_CaretIndex));
}

void TextEditor::ExtendLeft()
{
    // SelectWordAtCaret usually leaves the caret at the right end. Swapping makes the first step
    // grow the word instead of shrinking it: 4 to 6 becomes 3 to 6. The flag is then cleared, so
    // later steps move the caret as usual.
    if (justSelectedWord && m_SelectionIndex < m_CaretIndex)
        std::swap(m_CaretIndex, m_SelectionIndex);
    justSelectedWord = false;
    set_caretIndex(PreviousCodePoint(m_CaretIndex));
}

void TextEditor::ExtendRight()
{
    if (justSelectedWord && m_CaretIndex < m_SelectionIndex)
        std::swap(m_CaretIndex, m_SelectionIndex);
    justSelectedWord = false;
    set_caretIndex(NextCodePoint(m_CaretIndex));
}

void TextEditor::ExtendUp()
{
    MeasureCaretPixels();
    set_caretIndex(IndexUnder(Vector2{caretPixelPos.x, caretPixelPos.y - 1.0f}));
}

void TextEditor::ExtendDown()
{
    MeasureCaretPixels();
    set_caretIndex(IndexUnder(
        Vector2{caretPixelPos.x, caretPixelPos.y + editorStyle->get_lineHeight() + TextEditorCpp::kLineStepSlack}));
}

void TextEditor::ExtendToTextStart()
{
    set_caretIndex(0);
}

void TextEditor::ExtendToTextEnd()
{
    set_caretIndex(Length());
}

// Extends the selection to the left and keeps its right end. With the line starting at 0, a
// selection end at 3 and the caret at 6 become 6 and 0, whereas ExtendToVisualLineStart would
// leave the selection end at 3.
void TextEditor::GrowToVisualLineStart()
{
    ResetAltCaret();
    if (m_CaretIndex < m_SelectionIndex)
    {
        set_caretIndex(VisualLineStart(m_CaretIndex));
        return;
    }
    // Saved first, because the next call overwrites the caret and the old position becomes the
    // selection end.
    const int32_t oldCaret = m_CaretIndex;
    set_caretIndex(VisualLineStart(m_SelectionIndex));
    set_selectionIndex(oldCaret);
}

void TextEditor::GrowToVisualLineEnd()
{
    ResetAltCaret();
    if (m_SelectionIndex < m_CaretIndex)
    {
        set_caretIndex(VisualLineEnd(m_CaretIndex));
        return;
    }
    const int32_t oldCaret = m_CaretIndex;
    set_caretIndex(VisualLineEnd(m_SelectionIndex));
    set_selectionIndex(oldCaret);
}

void TextEditor::ExtendToVisualLineStart()
{
    ResetAltCaret();
    set_caretIndex(VisualLineStart(m_CaretIndex));
}

void TextEditor::ExtendToVisualLineEnd()
{
    ResetAltCaret();
    set_caretIndex(VisualLineEnd(m_CaretIndex));
}

void TextEditor::ExtendWordLeft()
{
    ResetAltCaret();
    const int32_t caret = m_CaretIndex;
    const int32_t selection = m_SelectionIndex;
    // WordLeft starts from the smaller of the two ends, so both are put at the caret for the move
    // and the real selection end is restored after it.
    set_selectionIndex(m_CaretIndex);
    WordLeft();
    set_selectionIndex(selection);
    // A caret that began to the right stops at the selection end instead of crossing it. In "ab
    // cd" with the selection end at 4, the caret goes from 5 to 4, not to 3.
    if (selection < caret)
        set_caretIndex(std::max(m_CaretIndex, selection));
}

void TextEditor::ExtendWordRight()
{
    ResetAltCaret();
    const int32_t caret = m_CaretIndex;
    const int32_t selection = m_SelectionIndex;
    set_selectionIndex(m_CaretIndex);
    WordRight();
    set_selectionIndex(selection);
    // The same stop towards the right: in "ab cd", caret 0 and selection end 1 give 1, not 2.
    if (caret < selection)
        set_caretIndex(std::min(m_CaretIndex, selection));
}

void TextEditor::ExtendToPreviousWordEnd()
{
    ResetAltCaret();
    set_caretIndex(PreviousWordEnd(m_CaretIndex));
}

void TextEditor::ExtendToNextWordStart()
{
    ResetAltCaret();
    set_caretIndex(NextWordStart(m_CaretIndex));
}

void TextEditor::ExtendParagraphUp()
{
    ResetAltCaret();
    if (m_CaretIndex < 2)
    {
        Collapse(0);
        return;
    }
    const bool selectionBefore = m_SelectionIndex < m_CaretIndex;
    set_caretIndex(AfterLineFeedAtOrBefore(m_CaretIndex - 2));
    // A caret that would cross the selection end stops there. In "ab\ncd", caret 5 and selection
    // end 4 give 4, not 3.
    if (selectionBefore && m_CaretIndex < m_SelectionIndex)
        set_caretIndex(m_SelectionIndex);
}

void TextEditor::ExtendParagraphDown()
{
    ResetAltCaret();
    if (m_CaretIndex >= Length())
        return;
    const bool caretBefore = m_CaretIndex < m_SelectionIndex;
    set_caretIndex(LineEndFrom(m_CaretIndex + 1));
    if (caretBefore && m_CaretIndex > m_SelectionIndex)
        set_caretIndex(m_SelectionIndex);
}

void TextEditor::SelectEverything()
{
    set_caretIndex(0);
    set_selectionIndex(Length());
    ResetAltCaret();
}

void TextEditor::CollapseToCaret()
{
    set_selectionIndex(m_CaretIndex);
    ResetAltCaret();
}

void TextEditor::PlaceCaretAt(Vector2 point)
{
    PlaceCaretAtPoint(point, Event::get_current()->get_shift());
}

// When extending, the selection end goes to the point and the caret stays, the reverse of
// ExtendSelectionTo.
void TextEditor::PlaceCaretAtPoint(Vector2 point, bool extend)
{
    // The point is relative to the visible part, while IndexUnder measures the unscrolled text, so
    // the scroll is added.
    set_selectionIndex(IndexUnder(Vector2{point.x + textScroll.x, point.y + textScroll.y}));
    if (!extend)
        set_caretIndex(m_SelectionIndex);
    SyncFocus();
}

void TextEditor::ExtendSelectionTo(Vector2 point)
{
    int32_t i = IndexUnder(Vector2{point.x + textScroll.x, point.y + textScroll.y});
    if (!dragByWords)
    {
        set_caretIndex(i);
        return;
    }
    i = SnapToCodePoint(i);
    // The text may have changed since the drag began, so the stored index is fitted to it again
    // before use.
    const int32_t origin = SnapToCodePoint(wordDragOrigin);
    wordDragOrigin = origin;
    const int32_t length = Length();
    if (wordDragSnap == 0)
    {
        if (i < origin)
        {
            // The word where the drag began stays selected whole on either side. In "ab, cd" with
            // origin 5, dragging to 1 puts the caret at 0 and the selection end at 6.
            set_caretIndex(ClassRunEnd(i, false));
            set_selectionIndex(ClassRunEnd(origin, true));
        }
        else
        {
            set_caretIndex(ClassRunEnd(i, true));
            set_selectionIndex(ClassRunEnd(origin, false));
        }
        return;
    }
    if (i >= origin)
    {
        set_caretIndex(i < length ? LineEndFrom(i) : length);
        // An origin just past a line feed, where SelectParagraphAtCaret leaves the caret, counts
        // as the line before: in "ab\ncd", origin 3 gives 0.
        set_selectionIndex(AfterLineFeedAtOrBefore(std::max(0, origin - 2)));
        return;
    }
    set_caretIndex(i >= 1 ? AfterLineFeedAtOrBefore(std::max(0, i - 2)) : 0);
    // The line feed itself ends the selection (-1, snapped to 0, when there is none).
    set_selectionIndex(AfterLineFeedAtOrBefore(std::min(length - 1, origin)) - 1);
}

// Takes the caret of this moment as the origin, so the caret must be placed before the call.
void TextEditor::SetWordDrag(bool on)
{
    dragByWords = on;
    wordDragOrigin = m_CaretIndex;
}

void TextEditor::SelectWordAtCaret()
{
    // Kept because the first setter moves the caret, and both edges must come from the same
    // character.
    const int32_t p = m_CaretIndex;
    if (m_CaretIndex < m_SelectionIndex)
    {
        set_caretIndex(ClassRunEnd(p, false));
        set_selectionIndex(ClassRunEnd(p, true));
    }
    else
    {
        set_caretIndex(ClassRunEnd(p, true));
        set_selectionIndex(ClassRunEnd(p, false));
    }
    ResetAltCaret();
    justSelectedWord = true;
}

void TextEditor::SelectParagraphAtCaret()
{
    ResetAltCaret();
    // The + 1 takes in the line feed; on the last line the setter clamps it back to the text
    // length. In "ab\ncd" with both ends at 1, the caret goes to 3 and the selection end to 0.
    if (m_CaretIndex < Length())
        set_caretIndex(LineEndFrom(m_CaretIndex) + 1);
    if (m_SelectionIndex != 0)
        set_selectionIndex(AfterLineFeedAtOrBefore(m_SelectionIndex - 1));
}

// A multi-line editor starts with the caret at 0, a single-line one with everything selected, so
// that typing replaces the old text.
void TextEditor::GainFocus()
{
    if (allowsNewlines)
        Collapse(0);
    else
        SelectEverything();
    focused = true;
}

void TextEditor::LoseFocus()
{
    focused = false;
    textScroll = Vector2{0.0f, 0.0f};
}

// Brings the focus flag in line with the GUI's keyboard control. At most one branch runs, and a
// further call with nothing changed does nothing.
void TextEditor::SyncFocus()
{
    if (focused && controlId != GUIUtility::get_keyboardControl())
        LoseFocus();
    if (!focused && controlId == GUIUtility::get_keyboardControl())
        GainFocus();
}

// Text and indices are kept together, because the indices fit only this text. A null text is
// stored as an empty one.
void TextEditor::StoreBackup()
{
    backupText = get_editedText();
    backupCaret = m_CaretIndex;
    backupSelection = m_SelectionIndex;
}
} // namespace QuarnEngine
