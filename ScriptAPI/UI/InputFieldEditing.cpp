// The input field's edits: the caret and selection moved by character, word, line and text end, and
// the deletions, insertions and appends with the validation of each typed character.
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/InputFieldInternal.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/MultipleDisplayUtilities.h"
#include "ScriptAPI/UI/LayoutElement.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"
#include "ScriptAPI/UIModule/UISystemProfilerApi.h"
#include "StandIns/ScriptRuntime/Char.h"

#include <cmath>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
// Word movement stops after these.
constexpr char16_t kSeparators[6] = {u' ', u'.', u',', u'\t', u'\r', u'\n'};
// The one punctuation mark, besides the space, that Name validation admits; it also lets a capital
// follow it in the middle of a word.
constexpr char16_t kNameApostrophe = u'\'';
// Neither '.' nor '@' is listed, because the e-mail rules limit how often or where those two may
// stand.
constexpr char16_t kEmailSpecialCharacters[] = u"!#$%&'*+-/=?^_`{|}~";

bool IsSeparator(char16_t c)
{
    for (char16_t s : kSeparators)
        if (s == c)
            return true;
    return false;
}

// UTF-16 writes a character above U+FFFF as two units from D800 to DFFF. Edits here work on one
// unit at a time, so a lone half has to be recognisable.
bool IsSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

using namespace InputFieldDetail;
} // namespace

// ---- Movement ----

void InputField::SelectAll()
{
    // Leaves one index at the end and the other at 0, so the selection spans the whole text. The
    // label is not refreshed here.
    m_CaretPosition = std::max(0, TextLength());
    m_CaretSelectPosition = 0;
}

// With shift the anchor stays put and the selection stretches to the start; without it both
// indices meet at 0 and no selection remains.
void InputField::MoveTextStart(bool shift)
{
    if (shift)
        SetFocusIndex(0);
    else
    {
        SetAnchorIndex(0);
        // The focus takes the anchor's value as read back through its getter, so both ends agree
        // on whatever SetAnchorIndex stored.
        SetFocusIndex(AnchorIndex());
    }
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int32_t end = std::max(0, TextLength());
    if (shift)
        SetFocusIndex(end);
    else
    {
        SetAnchorIndex(end);
        SetFocusIndex(AnchorIndex());
    }
    UpdateLabel();
}

// Returns the index just after the next separator, or the text length if there is none. In "ab cd"
// with the focus at 0, the scan meets the space at 2 and returns 3.
int32_t InputField::FindNextWordBegin()
{
    const int32_t length = TextLength();
    if (FocusIndex() + 1 >= length)
        return length;
    const std::u16string_view text = ViewOf(m_Text);
    for (int32_t i = FocusIndex() + 1; i < length; ++i)
        if (IsSeparator(text[static_cast<size_t>(i)]))
            return i + 1;
    return length;
}

// The scan starts two places back so that a separator directly before the caret is passed over. In
// "ab cd", focus 5 finds the space at 2 and returns 3; from focus 3 it starts at 1, finds no
// separator and returns 0.
int32_t InputField::FindPrevWordBegin()
{
    if (FocusIndex() - 2 < 0)
        return 0;
    const std::u16string_view text = ViewOf(m_Text);
    for (int32_t i = FocusIndex() - 2; i >= 0; --i)
        if (IsSeparator(text[static_cast<size_t>(i)]))
            return i + 1;
    return 0;
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    // A plain move with a selection just collapses it to its right end; the caret takes no further
    // step and ctrl has no effect.
    if (HasSelection() && !shift)
    {
        const int32_t larger = std::max(AnchorIndex(), FocusIndex());
        SetAnchorIndex(larger);
        SetFocusIndex(larger);
        return;
    }
    const int32_t target = ctrl ? FindNextWordBegin() : FocusIndex() + 1;
    if (shift)
        SetFocusIndex(target);
    else
    {
        SetAnchorIndex(target);
        SetFocusIndex(target);
    }
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    // The mirror of MoveRight: the selection collapses to its left end, and the step itself is
    // skipped.
    if (HasSelection() && !shift)
    {
        const int32_t smaller = std::min(AnchorIndex(), FocusIndex());
        SetAnchorIndex(smaller);
        SetFocusIndex(smaller);
        return;
    }
    const int32_t target = ctrl ? FindPrevWordBegin() : FocusIndex() - 1;
    if (shift)
        SetFocusIndex(target);
    else
    {
        SetAnchorIndex(target);
        SetFocusIndex(target);
    }
}

int32_t InputField::DetermineCharacterLine(int32_t charPos, const Ref<TextGenerator>& generator)
{
    Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
    for (int32_t i = 0; i < generator->get_lineCount() - 1; ++i)
        if ((*lines)[i + 1].startCharIdx > charPos)
            return i;
    return generator->get_lineCount() - 1;
}

int32_t InputField::GetLineStartPosition(const Ref<TextGenerator>& generator, int32_t line)
{
    // A line number outside the list gives the start of the first or last line.
    line = std::clamp(line, 0, generator->get_lines()->Count() - 1);
    return (*generator->get_lines())[line].startCharIdx;
}

int32_t InputField::GetLineEndPosition(const Ref<TextGenerator>& generator, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < generator->get_lines()->Count())
        return (*generator->get_lines())[line + 1].startCharIdx - 1;
    return generator->get_characterCountVisible();
}

// Keeps the caret's horizontal place while going up one line: it takes the x of the current
// character and picks the first character of the line above at or to the right of that x. If x is
// 20 and the line above has cursors at 0, 10 and 20, the third character is chosen.
int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
{
    Ref<TextGenerator> generator = get_cachedInputTextGenerator();
    if (originalPos >= generator->get_characterCount())
        return 0;
    Ref<System::Collections::Generic::List<UICharInfo>> chars = generator->get_characters();
    Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
    const float x = (*chars)[originalPos].cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, generator);
    // On the first line there is nowhere to go, so the caller chooses between jumping to the text
    // start and staying put.
    if (line <= 0)
        return goToFirstChar ? 0 : originalPos;
    const int32_t end = (*lines)[line].startCharIdx - 1;
    for (int32_t i = (*lines)[line - 1].startCharIdx; i < end; ++i)
        if ((*chars)[i].cursorPos.x >= x)
            return i;
    // The line above is shorter than x, so the caret stops at that line's last character.
    return end;
}

int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
{
    Ref<TextGenerator> generator = get_cachedInputTextGenerator();
    // A caret past the visible characters is sent straight to the end of the text, which also
    // keeps the lookup in the character list below within range.
    if (originalPos >= generator->get_characterCountVisible())
        return TextLength();
    Ref<System::Collections::Generic::List<UICharInfo>> chars = generator->get_characters();
    Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
    const float x = (*chars)[originalPos].cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, generator);
    if (line + 1 >= generator->get_lineCount())
        return goToLastChar ? TextLength() : originalPos;
    // GetLineEndPosition handles the case where the line below is the last one and has no
    // following start to subtract from.
    const int32_t end = GetLineEndPosition(generator, line + 1);
    for (int32_t i = (*lines)[line + 1].startCharIdx; i < end; ++i)
        if ((*chars)[i].cursorPos.x >= x)
            return i;
    return end;
}

void InputField::MoveDown(bool shift, bool goToLastChar)
{
    // Unlike MoveRight, this doesn't return after collapsing: the caret goes on down from the
    // selection's right end.
    if (HasSelection() && !shift)
    {
        const int32_t larger = std::max(AnchorIndex(), FocusIndex());
        SetAnchorIndex(larger);
        SetFocusIndex(larger);
    }
    // A single-line field has no line below, so down means the end of the text.
    const int32_t target = get_multiLine() ? LineDownCharacterPosition(FocusIndex(), goToLastChar) : TextLength();
    if (shift)
        SetFocusIndex(target);
    else
    {
        SetAnchorIndex(target);
        SetFocusIndex(target);
    }
}

void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    // Collapsing to the left end first makes the upward step start from the top of the selection.
    if (HasSelection() && !shift)
    {
        const int32_t smaller = std::min(AnchorIndex(), FocusIndex());
        SetAnchorIndex(smaller);
        SetFocusIndex(smaller);
    }
    // In a single-line field up means the start of the text.
    const int32_t target = get_multiLine() ? LineUpCharacterPosition(FocusIndex(), goToFirstChar) : 0;
    if (shift)
        SetFocusIndex(target);
    else
    {
        SetAnchorIndex(target);
        SetFocusIndex(target);
    }
}

Ref<System::String> InputField::GetSelectedString()
{
    if (!HasSelection())
        return System::String::Empty();
    // The focus may lie before the anchor when the selection was made backwards, so the two are
    // put in order before the length is taken.
    const int32_t start = std::min(AnchorIndex(), FocusIndex());
    const int32_t end = std::max(AnchorIndex(), FocusIndex());
    return Make(ViewOf(m_Text).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

// ---- Deletion and insertion ----

void InputField::Delete()
{
    // Removes the selected text and nothing else: keyboard update, change event and label are left
    // to the calling method.
    if (m_ReadOnly || !HasSelection())
        return;
    const std::u16string_view text = ViewOf(m_Text);
    // Both ends are capped at the text length, since substr throws when its start lies beyond the
    // end.
    const int32_t anchor = std::min(AnchorIndex(), TextLength());
    const int32_t focus = std::min(FocusIndex(), TextLength());
    if (anchor < focus)
    {
        std::u16string result(text.substr(0, static_cast<size_t>(anchor)));
        result.append(text.substr(static_cast<size_t>(focus)));
        m_Text = Make(result);
        // Only the end that lay further right has to move for the selection to close. In "hello"
        // with anchor 1 and focus 3, "h" and "lo" are joined and the focus drops to 1.
        SetFocusIndex(anchor);
    }
    else
    {
        std::u16string result(text.substr(0, static_cast<size_t>(focus)));
        result.append(text.substr(static_cast<size_t>(anchor)));
        m_Text = Make(result);
        SetAnchorIndex(focus);
    }
}

void InputField::Backspace()
{
    if (m_ReadOnly)
        return;
    // A selection is deleted as a whole and no extra character goes with it. With no selection,
    // the character before the caret is removed and both indices step back by one.
    if (HasSelection())
        Delete();
    else if (AnchorIndex() > 0)
    {
        const int32_t at = AnchorIndex() - 1;
        std::u16string text(ViewOf(m_Text));
        text.erase(static_cast<size_t>(at), 1);
        m_Text = Make(text);
        SetAnchorIndex(at);
        SetFocusIndex(at);
    }
    else
        return;
    UpdateTouchKeyboardFromEditChanges();
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::ForwardSpace()
{
    if (m_ReadOnly)
        return;
    // The character after the caret is removed, so the indices need no change: in "abc" with the
    // caret at 1 the text becomes "ac" and the caret stays at 1.
    if (HasSelection())
        Delete();
    else if (AnchorIndex() < TextLength())
    {
        std::u16string text(ViewOf(m_Text));
        text.erase(static_cast<size_t>(AnchorIndex()), 1);
        m_Text = Make(text);
    }
    else
        return;
    UpdateTouchKeyboardFromEditChanges();
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::Insert(char16_t c)
{
    if (m_ReadOnly)
        return;
    // The selection goes first so that the characters being replaced don't count against the
    // limit: with a limit of 3 and one character of "abc" selected, the length is 2 when it is
    // checked.
    Delete();
    // A limit of 0 or less means no limit.
    if (m_CharacterLimit > 0 && TextLength() >= m_CharacterLimit)
        return;
    std::u16string text(ViewOf(m_Text));
    text.insert(static_cast<size_t>(std::clamp(m_CaretPosition, 0, TextLength())), 1, c);
    m_Text = Make(text);
    // Both indices end up just after the new character, so that typing continues from there: "ab"
    // with the caret at 1 becomes "axb" with the caret at 2.
    const int32_t next = AnchorIndex() + 1;
    SetAnchorIndex(next);
    SetFocusIndex(next);
    UpdateTouchKeyboardFromEditChanges();
    SendOnValueChanged();
}

void InputField::Append(Ref<System::String> input)
{
    if (m_ReadOnly || !InPlaceEditing() || input.IsNull())
        return;
    // The loop runs over its own copy of the text, because each character may run a validation
    // callback. Control characters below the space are dropped, apart from tab, carriage return
    // and line feed.
    for (char16_t c : std::u16string(input->View()))
        if (c >= u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            Append(c);
}

void InputField::Append(char16_t input)
{
    // Characters come in one unit at a time, so both halves of a surrogate pair are refused and
    // the pair leaves nothing behind.
    if (IsSurrogate(input))
        return;
    if (m_ReadOnly || TextLength() >= kMaxTextLength - 1)
        return;
    if (!InPlaceEditing())
        return;
    // The smaller index is where the character will land once Insert has removed the selection.
    const int32_t position = std::min(FocusIndex(), AnchorIndex());
    // A validation callback replaces the built-in rules; they don't both run. Either one may
    // return a different character from the one typed.
    if (!m_OnValidateInput.IsNull())
        input = m_OnValidateInput->Invoke(m_Text, position, input);
    else if (m_CharacterValidation != CharacterValidation::None)
        input = Validate(m_Text, position, input);
    // Zero is the validators' way of refusing a character.
    if (input == 0)
        return;
    Insert(input);
}

// Returns the character to insert, possibly with its case changed, or 0 to refuse it. The text
// passed in by Append still holds the selected characters, since Insert deletes them later.
char16_t InputField::Validate(Ref<System::String> text, int32_t pos, char16_t ch)
{
    if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
        return ch;
    const std::u16string_view t = ViewOf(text);
    const int32_t length = static_cast<int32_t>(t.size());
    switch (m_CharacterValidation)
    {
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
    {
        const bool startsWithDash = !t.empty() && t[0] == u'-';
        const bool cursorBeforeDash = pos == 0 && startsWithDash;
        // True when the selection starts at 0 and so covers the leading dash, which typing would
        // then replace.
        const bool dashInSelection =
            startsWithDash && ((AnchorIndex() == 0 && FocusIndex() > 0) || (FocusIndex() == 0 && AnchorIndex() > 0));
        const bool selectionAtStart = AnchorIndex() == 0 || FocusIndex() == 0;
        // Nothing may go in front of a dash that stays: at position 0 of "-5", typing 3 would give
        // "3-5".
        if (cursorBeforeDash && !dashInSelection)
            return 0;
        if (ch >= u'0' && ch <= u'9')
            return ch;
        if (ch == u'-')
            return pos == 0 || selectionAtStart ? ch : 0;
        // Point and comma both count as the decimal separator, so "1.5" refuses a comma as well as
        // a second point.
        if ((ch == u'.' || ch == u',') && m_CharacterValidation == CharacterValidation::Decimal)
            return t.find(u'.') == std::u16string_view::npos && t.find(u',') == std::u16string_view::npos ? ch : 0;
        return 0;
    }
    case CharacterValidation::Alphanumeric:
        if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'))
            return ch;
        return 0;
    case CharacterValidation::Name:
    {
        // Zero stands for a missing neighbour at either end of the text; it equals neither a space
        // nor an apostrophe, so it passes the tests below.
        const char16_t before = pos > 0 && pos <= length ? t[static_cast<size_t>(pos - 1)] : 0;
        const char16_t after = pos >= 0 && pos < length ? t[static_cast<size_t>(pos)] : 0;
        const auto spaceOrApostrophe = [](char16_t c) { return c == u' ' || c == kNameApostrophe; };
        if (System::Char::IsLetter(ch))
        {
            // The first letter of each word is raised: 'a' typed at the start or after a space
            // becomes 'A'.
            if (System::Char::IsLower(ch) && (pos == 0 || before == u' '))
                return System::Char::ToUpper(ch);
            // Inside a word a capital is lowered, except after an apostrophe, so "O'B" keeps its
            // B.
            if (System::Char::IsUpper(ch) && pos > 0 && before != u' ' && before != kNameApostrophe)
                return System::Char::ToLower(ch);
            return ch;
        }
        if (ch == kNameApostrophe)
        {
            // One apostrophe is allowed in the whole text, and it may not touch a space.
            if (t.find(kNameApostrophe) != std::u16string_view::npos)
                return 0;
            if (pos > 0 && spaceOrApostrophe(before))
                return 0;
            if (pos < length && spaceOrApostrophe(after))
                return 0;
            return ch;
        }
        if (ch == u' ')
        {
            // A name can't begin with a space, and the next two tests keep a space from touching
            // another space or an apostrophe.
            if (pos == 0)
                return 0;
            if (pos > 0 && spaceOrApostrophe(before))
                return 0;
            if (pos < length && spaceOrApostrophe(after))
                return 0;
            return ch;
        }
        return 0;
    }
    case CharacterValidation::EmailAddress:
    {
        if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'))
            return ch;
        if (ch == u'@')
            return t.find(u'@') == std::u16string_view::npos ? ch : 0;
        if (std::u16string_view(kEmailSpecialCharacters).find(ch) != std::u16string_view::npos)
            return ch;
        if (ch == u'.')
        {
            // Must come before the clamps below, whose upper bound would be -1 for an empty text.
            if (t.empty())
                return ch;
            // At the end of the text both positions clamp to the last character, so "a." refuses a
            // second dot.
            const char16_t here = t[static_cast<size_t>(std::clamp(pos, 0, length - 1))];
            const char16_t next = t[static_cast<size_t>(std::clamp(pos + 1, 0, length - 1))];
            return here == u'.' || next == u'.' ? 0 : ch;
        }
        return 0;
    }
    default:
        // None has already returned above, so a value without a case of its own refuses every
        // character.
        return 0;
    }
}
} // namespace QuarnEngine::UI
