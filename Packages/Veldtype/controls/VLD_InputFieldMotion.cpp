// The input field's caret motion: by character, word, line, page and text end, with the selection it
// extends, and the searches for the character on the line or page above and below.
#include "Packages/Veldtype/controls/VLD_InputField.h"

#include "Packages/Veldtype/controls/VLD_InputFieldStrings.h"
#include "ScriptAPI/Core/Input.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace Veldtype
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
namespace Strings = VLD_InputFieldStrings;
using Strings::ViewOf;

namespace
{
constexpr float kFarthestCaretDistance = 32767.0f;

bool IsWordSeparator(char16_t c)
{
    return std::find(std::begin(Strings::kWordSeparators), std::end(Strings::kWordSeparators), c) != std::end(Strings::kWordSeparators);
}

// Where a move by a line or a page starts: the caret's character and its line, or the move's result
// (done) where there is no text or no line to move to.
struct LineMoveStart
{
    const VLD_TextInfo* info = nullptr;
    const VLD_CharacterInfo* at = nullptr;
    int32_t line = 0;
    int32_t lines = 0; // the lines a move down may reach
    std::optional<int32_t> done;
};

// A caret past the text moves up from its last character; on the first line the move ends at the
// text's start (goToFirstChar) or stays.
LineMoveStart StartMoveUp(const VLD_TextInfo* info, int32_t count, int32_t caret, bool goToFirstChar)
{
    LineMoveStart start;
    if (count == 0)
    {
        start.done = 0;
        return start;
    }
    caret = std::max(0, std::min(caret, count - 1));
    start.info = info;
    start.at = &info->characterInfo[static_cast<size_t>(caret)];
    start.line = start.at->lineNumber;
    if (start.line <= 0 || start.line >= static_cast<int32_t>(info->lineInfo.size()))
        start.done = goToFirstChar ? 0 : caret;
    return start;
}

// A caret past the text ends on its last character; on the last line the move ends at the text's
// last character (goToLastChar) or stays.
LineMoveStart StartMoveDown(const VLD_TextInfo* info, int32_t count, int32_t caret, bool goToLastChar)
{
    LineMoveStart start;
    if (count == 0 || caret >= count)
    {
        start.done = count == 0 ? 0 : count - 1;
        return start;
    }
    caret = std::max(0, caret);
    start.info = info;
    start.at = &info->characterInfo[static_cast<size_t>(caret)];
    start.line = start.at->lineNumber;
    start.lines = std::min(info->lineCount, static_cast<int32_t>(info->lineInfo.size()));
    if (start.line + 1 >= start.lines)
        start.done = goToLastChar ? count - 1 : caret;
    return start;
}
} // namespace

// ---- Caret motion ----

void VLD_InputField::SelectAll()
{
    m_isSelectAll = true;
    m_stringAnchor = TextLength();
    m_stringFocus = 0;
}

void VLD_InputField::OnFocus()
{
    if (m_selectAllOnFocus)
        SelectAll();
}

void VLD_InputField::MoveTextStart(bool shift)
{
    if (m_richTextEditingAllowed)
    {
        if (shift)
            SetStringFocusInternal(0);
        else
        {
            SetStringAnchorInternal(0);
            m_stringFocus = m_stringAnchor;
        }
    }
    else if (shift)
    {
        m_caretFocus = 0;
        SetStringFocusInternal(GetStringIndexFromCaretPosition(0));
    }
    else
    {
        SetBothCarets(0);
        SetBothStrings(GetStringIndexFromCaretPosition(0));
    }
    UpdateLabel();
}

void VLD_InputField::MoveTextEnd(bool shift)
{
    if (m_richTextEditingAllowed)
    {
        if (shift)
            SetStringFocusInternal(TextLength());
        else
        {
            SetStringAnchorInternal(TextLength());
            m_stringFocus = m_stringAnchor;
        }
    }
    else
    {
        const int32_t target = std::max(0, CharacterCount() - 1);
        if (shift)
        {
            m_caretFocus = target;
            SetStringFocusInternal(GetStringIndexFromCaretPosition(target));
        }
        else
        {
            SetBothCarets(target);
            SetBothStrings(GetStringIndexFromCaretPosition(target));
        }
    }
    UpdateLabel();
}

void VLD_InputField::MoveLeft(bool shift, bool ctrl)
{
    if (HasSelection() && !shift)
    {
        SetBothStrings(std::min(StringAnchorInternal(), StringFocusInternal()));
        SetBothCarets(GetCaretPositionFromStringIndex(StringFocusInternal()));
        return;
    }
    int32_t target;
    if (ctrl)
        target = FindPrevWordBegin();
    else if (m_richTextEditingAllowed)
        target = StringFocusInternal() - 1;
    else
        target = GetStringIndexFromCaretPosition(CaretFocusInternal() - 1);
    if (shift)
    {
        SetStringFocusInternal(target);
        SetCaretFocusInternal(GetCaretPositionFromStringIndex(StringFocusInternal()));
    }
    else
    {
        SetBothStrings(target);
        SetBothCarets(GetCaretPositionFromStringIndex(StringFocusInternal()));
    }
}

void VLD_InputField::MoveRight(bool shift, bool ctrl)
{
    if (HasSelection() && !shift)
    {
        SetBothStrings(std::max(StringAnchorInternal(), StringFocusInternal()));
        SetBothCarets(GetCaretPositionFromStringIndex(StringFocusInternal()));
        return;
    }
    int32_t target;
    if (ctrl)
        target = FindNextWordBegin();
    else if (m_richTextEditingAllowed)
        target = StringFocusInternal() + 1;
    else
        target = GetStringIndexFromCaretPosition(CaretFocusInternal() + 1);
    if (shift)
    {
        SetStringFocusInternal(target);
        SetCaretFocusInternal(GetCaretPositionFromStringIndex(StringFocusInternal()));
    }
    else
    {
        SetBothStrings(target);
        SetBothCarets(GetCaretPositionFromStringIndex(StringFocusInternal()));
    }
}

int32_t VLD_InputField::FindNextWordBegin()
{
    const int32_t length = TextLength();
    if (StringFocusInternal() + 1 >= length)
        return length;
    const std::u16string_view text = ViewOf(m_text);
    for (int32_t i = std::max(0, StringFocusInternal() + 1); i < length; ++i)
        if (IsWordSeparator(text[static_cast<size_t>(i)]))
            return i + 1;
    return length;
}

int32_t VLD_InputField::FindPrevWordBegin()
{
    if (StringFocusInternal() - 2 < 0)
        return 0;
    const std::u16string_view text = ViewOf(m_text);
    for (int32_t i = std::min(StringFocusInternal() - 2, TextLength() - 1); i >= 0; --i)
        if (IsWordSeparator(text[static_cast<size_t>(i)]))
            return i + 1;
    return 0;
}

void VLD_InputField::ApplyVerticalTarget(bool shift, int32_t target)
{
    if (shift)
    {
        SetCaretFocusInternal(target);
        SetStringFocusInternal(GetStringIndexFromCaretPosition(m_caretFocus));
    }
    else
    {
        SetBothCarets(target);
        SetBothStrings(GetStringIndexFromCaretPosition(m_caretAnchor));
    }
}

void VLD_InputField::MoveUp(bool shift, bool goToFirstChar)
{
    if (HasSelection() && !shift)
        SetBothCarets(std::min(CaretAnchorInternal(), CaretFocusInternal()));
    ApplyVerticalTarget(shift, get_multiLine() ? FindCharacterOnLineAbove(CaretFocusInternal(), goToFirstChar) : 0);
}

void VLD_InputField::MoveDown(bool shift, bool goToLastChar)
{
    if (HasSelection() && !shift)
        SetBothCarets(std::max(CaretAnchorInternal(), CaretFocusInternal()));
    ApplyVerticalTarget(shift, get_multiLine() ? FindCharacterOnLineBelow(CaretFocusInternal(), goToLastChar)
                                               : CharacterCount() - 1);
}

void VLD_InputField::MovePageUp(bool shift, bool goToFirstChar)
{
    if (HasSelection() && !shift)
        SetBothCarets(std::min(CaretAnchorInternal(), CaretFocusInternal()));
    ApplyVerticalTarget(shift, get_multiLine() ? FindCharacterPageUp(CaretFocusInternal(), goToFirstChar) : 0);
    if (m_lineType != VLD_InputLineType::SingleLine)
        ScrollPage(true);
}

void VLD_InputField::MovePageDown(bool shift, bool goToLastChar)
{
    if (HasSelection() && !shift)
        SetBothCarets(std::max(CaretAnchorInternal(), CaretFocusInternal()));
    ApplyVerticalTarget(shift, get_multiLine() ? FindCharacterPageDown(CaretFocusInternal(), goToLastChar)
                                               : CharacterCount() - 1);
    if (m_lineType != VLD_InputLineType::SingleLine)
        ScrollPage(false);
}

void VLD_InputField::ScrollPage(bool up)
{
    // Without a viewport the text is never scrolled.
    if (!m_textComponent || !m_textViewport)
        return;
    Ref<QuarnEngine::RectTransform> textRect = m_textComponent->get_rectTransform();
    const QuarnEngine::Rect viewport = m_textViewport->get_rect();
    const float h = viewport.m_Height;
    const QuarnEngine::Bounds bounds = m_textComponent->get_textBounds();
    float offset;
    if (up)
    {
        const float textTop = textRect->get_position().y + bounds.get_max().y;
        const float viewportTop = m_textViewport->get_position().y + viewport.get_yMax();
        offset = viewportTop > textTop + h ? h : viewportTop - textTop;
    }
    else
    {
        const float textBottom = textRect->get_position().y + bounds.get_min().y;
        const float viewportBottom = m_textViewport->get_position().y + viewport.get_yMin();
        offset = viewportBottom > textBottom + h ? h : viewportBottom - textBottom;
    }
    const Vector2 at = textRect->get_anchoredPosition();
    textRect->set_anchoredPosition(Vector2{at.x, at.y + offset});
    SyncCaretRectWithText();
    m_isScrollbarUpdateRequired = true;
}

void VLD_InputField::MoveToStartOfLine(bool shift, bool ctrl)
{
    const VLD_TextInfo* info = Info();
    if (CharacterCount() == 0 || info->lineInfo.empty())
        return;
    const int32_t line = std::clamp(info->characterInfo[static_cast<size_t>(ClampCaret(CaretAnchorInternal()))].lineNumber,
                                    0, static_cast<int32_t>(info->lineInfo.size()) - 1);
    const int32_t target = ctrl ? 0 : info->lineInfo[static_cast<size_t>(line)].firstCharacterIndex;
    const int32_t index = GetStringIndexFromCaretPosition(target);
    if (shift)
        SetStringFocusInternal(index);
    else
    {
        SetStringAnchorInternal(index);
        m_stringFocus = m_stringAnchor;
    }
    UpdateLabel();
}

void VLD_InputField::MoveToEndOfLine(bool shift, bool ctrl)
{
    const VLD_TextInfo* info = Info();
    if (CharacterCount() == 0 || info->lineInfo.empty())
        return;
    const int32_t line = std::clamp(info->characterInfo[static_cast<size_t>(ClampCaret(CaretAnchorInternal()))].lineNumber,
                                    0, static_cast<int32_t>(info->lineInfo.size()) - 1);
    const int32_t target = ctrl ? CharacterCount() - 1 : info->lineInfo[static_cast<size_t>(line)].lastCharacterIndex;
    const int32_t index = GetStringIndexFromCaretPosition(target);
    if (shift)
        SetStringFocusInternal(index);
    else
    {
        SetStringAnchorInternal(index);
        m_stringFocus = m_stringAnchor;
    }
    UpdateLabel();
}

// ---- The vertical searches ----

int32_t VLD_InputField::NearestOnRange(int32_t start, int32_t end, float x)
{
    const std::vector<VLD_CharacterInfo>& characters = Info()->characterInfo;
    end = std::min(end, static_cast<int32_t>(characters.size()));
    float best = kFarthestCaretDistance;
    int32_t bestIndex = -1;
    float bestRatio = 0.0f;
    for (int32_t i = std::max(0, start); i < end; ++i)
    {
        const float o = characters[static_cast<size_t>(i)].origin;
        const float a = characters[static_cast<size_t>(i)].xAdvance;
        // A character without width holds the point only at its origin.
        const float ratio = a != o ? (x - o) / (a - o) : (x < o ? -1.0f : (x > o ? 2.0f : 0.0f));
        if (ratio >= 0.0f && ratio <= 1.0f)
            return ratio < 0.5f ? i : i + 1;
        if (std::fabs(x - o) < best)
        {
            best = std::fabs(x - o);
            bestIndex = i;
            bestRatio = ratio;
        }
    }
    if (bestIndex == -1)
        return end;
    return bestRatio >= 0.5f ? bestIndex + 1 : bestIndex;
}

int32_t VLD_InputField::FindCharacterOnLineAbove(int32_t caret, bool goToFirstChar)
{
    const LineMoveStart start = StartMoveUp(Info(), CharacterCount(), caret, goToFirstChar);
    if (start.done)
        return *start.done;
    const VLD_TextInfo& info = *start.info;
    const int32_t line = start.line;
    return NearestOnRange(info.lineInfo[static_cast<size_t>(line - 1)].firstCharacterIndex,
                          info.lineInfo[static_cast<size_t>(line)].firstCharacterIndex - 1, start.at->origin);
}

int32_t VLD_InputField::FindCharacterOnLineBelow(int32_t caret, bool goToLastChar)
{
    const LineMoveStart start = StartMoveDown(Info(), CharacterCount(), caret, goToLastChar);
    if (start.done)
        return *start.done;
    const VLD_LineInfo& next = start.info->lineInfo[static_cast<size_t>(start.line + 1)];
    return NearestOnRange(next.firstCharacterIndex, next.lastCharacterIndex, start.at->origin);
}

int32_t VLD_InputField::FindCharacterPageUp(int32_t caret, bool goToFirstChar)
{
    const LineMoveStart start = StartMoveUp(Info(), CharacterCount(), caret, goToFirstChar);
    if (start.done)
        return *start.done;
    const VLD_TextInfo& info = *start.info;
    const int32_t line = start.line;
    const float h = m_textViewport ? m_textViewport->get_rect().m_Height : 0.0f;
    const float baseline = info.lineInfo[static_cast<size_t>(line)].baseline;
    int32_t target = 0;
    for (int32_t l = line - 1; l >= 1; --l)
        if (info.lineInfo[static_cast<size_t>(l)].baseline > baseline + h)
        {
            target = l;
            break;
        }
    const VLD_LineInfo& found = info.lineInfo[static_cast<size_t>(target)];
    return NearestOnRange(found.firstCharacterIndex, found.lastCharacterIndex, start.at->origin);
}

int32_t VLD_InputField::FindCharacterPageDown(int32_t caret, bool goToLastChar)
{
    const LineMoveStart start = StartMoveDown(Info(), CharacterCount(), caret, goToLastChar);
    if (start.done)
        return *start.done;
    const VLD_TextInfo& info = *start.info;
    const int32_t line = start.line;
    const int32_t lines = start.lines;
    const float h = m_textViewport ? m_textViewport->get_rect().m_Height : 0.0f;
    const float baseline = info.lineInfo[static_cast<size_t>(line)].baseline;
    int32_t target = line + 1;
    for (; target < lines - 1; ++target)
        if (info.lineInfo[static_cast<size_t>(target)].baseline < baseline - h)
            break;
    const VLD_LineInfo& found = info.lineInfo[static_cast<size_t>(target)];
    return NearestOnRange(found.firstCharacterIndex, found.lastCharacterIndex, start.at->origin);
}
} // namespace Veldtype
