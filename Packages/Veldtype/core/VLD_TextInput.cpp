// Text input: every form a text arrives in becomes m_charBuffer, one int32 entry a character ended by 0,
// with escapes, surrogate pairs, the line-break tag and style tags resolved on the way; and the number
// output of the formatted setters, written without the platform's number formatting.
#include "Packages/Veldtype/assets/VLD_StyleSheet.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <algorithm>
#include <climits>

namespace Veldtype
{
using ScriptRuntime::Ref;

// A read-only view of one source: UTF-16 units or int32 entries.
struct VLD_Text::InputSource
{
    // One of the two pointers is set. With both null the length has to stay 0, which is how a null
    // string is passed.
    const char16_t* units = nullptr;
    const int32_t* codes = nullptr;
    int32_t length = 0;

    int32_t At(int32_t i) const { return units != nullptr ? static_cast<int32_t>(units[i]) : codes[i]; }
    // Tags compare the entry's low 16 bits, folded to upper case.
    bool MatchesTagAt(int32_t index, std::u16string_view tag) const
    {
        // Keeps the comparison from reading past the end when the source stops in the middle of a
        // tag.
        if (length - index < static_cast<int32_t>(tag.size()))
            return false;
        for (size_t k = 0; k < tag.size(); ++k)
        {
            // Just the source side is folded, so the tag constants have to be in upper case.
            const char16_t unit = static_cast<char16_t>(At(index + static_cast<int32_t>(k)) & 0xFFFF);
            if (VLD_TextUtilities::ToUpperFromTable(unit) != tag[k])
                return false;
        }
        return true;
    }
    // (hash * 33) xor c over the name from start, skipping double quotes; closeIndex is the '>' ending
    // it, 0 when none.
    int32_t HashStyleName(int32_t start, int32_t& closeIndex) const
    {
        // 0 can stand for "none" because a name starts after its tag's prefix, so a real '>' is
        // never at 0. The hash is case-sensitive and wraps in unsigned arithmetic: "ab" gives 97,
        // then (97 * 33) xor 98 = 3299.
        closeIndex = 0;
        uint32_t hash = 0;
        for (int32_t k = start; k < length; ++k)
        {
            const int32_t c = At(k);
            if (c == u'"')
                continue;
            if (c == u'>')
            {
                closeIndex = k;
                break;
            }
            hash = (hash * 33u) ^ static_cast<uint32_t>(c);
        }
        return static_cast<int32_t>(hash);
    }
    int32_t ReadHex(int32_t start, int32_t digits) const
    {
        // Unsigned, so that eight digits shift without signed overflow; "00E9" gives 233. The
        // caller checks that all digits lie inside the source.
        uint32_t value = 0;
        for (int32_t k = 0; k < digits; ++k)
            value = (value << 4) |
                    static_cast<uint32_t>(VLD_TextUtilities::HexDigitToInt(static_cast<char16_t>(At(start + k))));
        return static_cast<int32_t>(value);
    }
};

namespace VLD_TextInputDetail
{
constexpr int32_t kInputLineFeed = 10;
constexpr int32_t kInputCarriageReturn = 13;
constexpr int32_t kInputTab = 9;

bool IsHighSurrogate(int32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(int32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
// n, r and t after a backslash; 0 for any other character.
int32_t ControlEscape(int32_t c)
{
    switch (c)
    {
    case u'n': return kInputLineFeed;
    case u'r': return kInputCarriageReturn;
    case u't': return kInputTab;
    default: return 0;
    }
}
int32_t GrownLength(size_t old)
{
    // The smallest power of two above old, so the buffer gains at least one entry: 0 gives 1, 8
    // gives 16, 10 gives 16.
    int32_t length = 1;
    while (static_cast<size_t>(length) < old + 1)
        length *= 2;
    return length;
}
} // namespace VLD_TextInputDetail

using namespace VLD_TextInputDetail;

void VLD_Text::MarkInputChanged()
{
    // Also set by the setters that have already filled m_charBuffer: ConvertInputToCodePoints then
    // leaves the buffer's source alone and just runs PrepareCharacters on it.
    m_inputParsingRequired = true;
    m_propertiesChanged = true;
    m_sizeRecalcRequired = true;
    SetVerticesDirty();
    SetLayoutDirty();
}

void VLD_Text::WriteCode(int32_t& w, int32_t code)
{
    // One growth step is enough, since w moves by one entry at a time and never gets further than
    // the buffer's size.
    if (static_cast<size_t>(w) >= m_charBuffer.size())
        m_charBuffer.resize(static_cast<size_t>(GrownLength(m_charBuffer.size())), 0);
    m_charBuffer[static_cast<size_t>(w++)] = code;
}

void VLD_Text::ConvertInputToCodePoints()
{
    m_inputParsingRequired = false;
    switch (m_inputSource)
    {
    case VLD_TextInputSource::SerializedText:
    case VLD_TextInputSource::TextProperty: StringToCodePoints(m_text); break;
    case VLD_TextInputSource::FormattedText: FormattedTextToCodePoints(); break;
    // The setter has already written m_charBuffer, and the source it read from is not kept.
    case VLD_TextInputSource::CharacterArray: break;
    }
    PrepareCharacters(m_charBuffer);
}

void VLD_Text::StringToCodePoints(Ref<System::String> text)
{
    // A null string stays an empty source, so the buffer receives just the ending 0.
    InputSource source;
    if (!text.IsNull())
    {
        source.units = text->View().data();
        source.length = text->GetLength();
    }
    SourceToCodePoints(source, InputPath::String);
}

void VLD_Text::FormattedTextToCodePoints()
{
    InputSource source;
    source.units = m_inputCharArray.data();
    source.length = m_inputCharArrayLength;
    SourceToCodePoints(source, InputPath::FormattedText);
}

void VLD_Text::BuilderToCodePoints(Ref<System::Text::StringBuilder> builder)
{
    if (builder.IsNull())
        ScriptRuntime::ThrowNullReference();
    // The chunks run from the last one back to the first, each knowing its offset in the whole.
    m_builderUnits.assign(static_cast<size_t>(builder->get_Length()), u'\0');
    for (System::Text::StringBuilder* chunk = builder.Get(); chunk != nullptr; chunk = chunk->GetChunkPrevious())
    {
        if (chunk->GetChunkChars() != nullptr && chunk->GetChunkLength() > 0)
            std::copy_n(chunk->GetChunkChars()->Data(), chunk->GetChunkLength(),
                        m_builderUnits.begin() + chunk->m_ChunkOffset);
    }
    InputSource source;
    source.units = m_builderUnits.data();
    source.length = static_cast<int32_t>(m_builderUnits.size());
    SourceToCodePoints(source, InputPath::Builder);
}

void VLD_Text::SourceToCodePoints(const InputSource& source, InputPath path)
{
    if (m_charBuffer.empty())
        m_charBuffer.assign(kInitialCharBufferLength, 0);
    if (path == InputPath::String)
        m_styleStack.SetDefault(0);
    else
        m_styleStack.Clear();

    // What is resolved depends on the path. String reads hex escapes for serialized text, control
    // escapes if m_parseControlCharacters is set as well, and tags for rich text. Builder ties
    // both kinds of escape to m_parseControlCharacters. FormattedText reads no escapes. Array
    // reads n, r and t escapes without asking any setting. The last three read the tags even when
    // rich text is off.
    const bool serialized = m_inputSource == VLD_TextInputSource::SerializedText;
    bool hexEscapes = false;
    bool controlEscapes = false;
    if (path == InputPath::String)
    {
        hexEscapes = serialized;
        controlEscapes = serialized && m_parseControlCharacters;
    }
    else if (path == InputPath::Builder)
        hexEscapes = controlEscapes = m_parseControlCharacters;
    const bool prePassTags = path != InputPath::String || m_isRichText;
    // On the array path each entry is taken as one character, so surrogates are written
    // separately.
    const bool joinSurrogates = path != InputPath::Array;

    int32_t w = 0;
    for (int32_t i = 0; i < source.length; ++i)
    {
        const int32_t c = source.At(i);
        if (path == InputPath::Array)
        {
            if (c == u'<' && ReadPrePassTag(source, i, w))
                continue;
            // A backslash in the last place has nothing to escape and is written as it stands, as
            // is one before any character other than n, r or t.
            if (c == u'\\' && i < source.length - 1)
            {
                if (const int32_t control = ControlEscape(source.At(i + 1)); control != 0)
                {
                    WriteCode(w, control);
                    ++i;
                    continue;
                }
            }
            WriteCode(w, c);
            continue;
        }
        if (c == u'\\' && i < source.length - 1 && (hexEscapes || controlEscapes))
        {
            const int32_t next = source.At(i + 1);
            // The digits fill i + 2 to i + 9, so i + 9 must be inside the source. A shorter
            // sequence falls through and is written as plain text. Adding 9, plus the loop's own
            // step, passes all ten units.
            if (hexEscapes && next == u'U' && source.length > i + 9)
            {
                WriteCode(w, source.ReadHex(i + 2, 8));
                i += 9;
                continue;
            }
            if (hexEscapes && next == u'u' && source.length > i + 5)
            {
                WriteCode(w, source.ReadHex(i + 2, 4));
                i += 5;
                continue;
            }
            // An escaped backslash keeps itself and the unit after it: two backslashes and an n
            // become a backslash and an n, not a line feed. This has to come before the control
            // escapes, or the second backslash would start one of its own.
            if (controlEscapes && next == u'\\' && source.length > i + 2)
            {
                // w never exceeds the size, so the unsigned subtraction cannot wrap.
                if (m_charBuffer.size() - static_cast<size_t>(w) < 2)
                    m_charBuffer.resize(static_cast<size_t>(GrownLength(m_charBuffer.size())), 0);
                WriteCode(w, next);
                WriteCode(w, source.At(i + 2));
                i += 2;
                continue;
            }
            if (const int32_t control = controlEscapes ? ControlEscape(next) : 0; control != 0)
            {
                WriteCode(w, control);
                ++i;
                continue;
            }
        }
        // D83D DE00 gives 61 * 1024 + 512 + 65536 = 128512, which is 1F600. A surrogate without
        // its partner is written unchanged.
        if (joinSurrogates && IsHighSurrogate(c) && i + 1 < source.length && IsLowSurrogate(source.At(i + 1)))
        {
            WriteCode(w, ((c - 0xD800) * 1024) + (source.At(i + 1) - 0xDC00) + 0x10000);
            ++i;
            continue;
        }
        // When no tag is read, i and w are untouched, so the '<' is written below and the rest of
        // the tag follows as text.
        if (prePassTags && c == u'<' && ReadPrePassTag(source, i, w))
            continue;
        WriteCode(w, c);
    }
    // The buffer is never shortened, so entries of an older, longer text can follow; the 0 is what
    // marks the end.
    WriteCode(w, 0);
}

bool VLD_Text::ReadPrePassTag(const InputSource& source, int32_t& i, int32_t& w)
{
    if (source.MatchesTagAt(i, kLineBreakTag))
    {
        WriteCode(w, kInputLineFeed);
        // i is left on the tag's last unit because the caller's loop steps once more.
        i += static_cast<int32_t>(kLineBreakTag.size()) - 1;
        return true;
    }
    if (source.MatchesTagAt(i, kStyleOpenPrefix))
    {
        int32_t closeIndex = 0;
        // An unknown style, or a tag without '>', is refused before anything is written or pushed.
        if (!ExpandStyleOpening(source, i, closeIndex, w, 0))
            return false;
        i = closeIndex;
        return true;
    }
    if (source.MatchesTagAt(i, kStyleCloseTag))
    {
        // The result is ignored: a closing tag is swallowed even when it has no style to close.
        ExpandStyleClosing(w, 0);
        i += static_cast<int32_t>(kStyleCloseTag.size()) - 1;
        return true;
    }
    return false;
}

bool VLD_Text::ExpandStyleOpening(const InputSource& source, int32_t index, int32_t& closeIndex, int32_t& w,
                                  int32_t depth)
{
    // Tags in the source start at depth 0 and each style inside a style adds one, so a style that
    // contains itself stops here instead of recursing without end.
    if (depth > kMaxStyleNesting)
        return false;
    const int32_t hash = source.HashStyleName(index + static_cast<int32_t>(kStyleOpenPrefix.size()), closeIndex);
    Ref<VLD_Style> style = VLD_StyleSheet::GetStyle(hash);
    if (style.IsNull() || closeIndex == 0)
        return false;
    // Pushed before its codes are written, because these can open and close styles themselves and
    // must do so on top of this one.
    m_styleStack.Add(style->get_hashCode());
    WriteStyleCodes(style->get_openingCodes(), w, depth);
    return true;
}

bool VLD_Text::ExpandStyleClosing(int32_t& w, int32_t depth)
{
    // The style has to be read before Remove takes it off the stack. The removal in turn precedes
    // the closing codes, so a closing tag within them meets the enclosing style.
    Ref<VLD_Style> style = VLD_StyleSheet::GetStyle(m_styleStack.CurrentItem());
    m_styleStack.Remove();
    if (style.IsNull() || depth > kMaxStyleNesting)
        return false;
    WriteStyleCodes(style->get_closingCodes(), w, depth);
    return true;
}

void VLD_Text::WriteStyleCodes(const Ref<System::Array<int32_t>>& codes, int32_t& w, int32_t depth)
{
    if (codes.IsNull())
        return;
    // Style codes get the same three tags as the source but no escapes or surrogate joining. This
    // method and the two Expand methods call each other, with depth + 1 for every nested tag.
    InputSource source;
    source.codes = codes->Data();
    source.length = codes->Length();
    for (int32_t j = 0; j < source.length; ++j)
    {
        const int32_t c = source.At(j);
        if (c == u'<')
        {
            if (source.MatchesTagAt(j, kLineBreakTag))
            {
                WriteCode(w, kInputLineFeed);
                j += static_cast<int32_t>(kLineBreakTag.size()) - 1;
                continue;
            }
            if (source.MatchesTagAt(j, kStyleOpenPrefix))
            {
                int32_t closeIndex = 0;
                if (ExpandStyleOpening(source, j, closeIndex, w, depth + 1))
                    j = closeIndex;
                else
                    WriteCode(w, c);
                continue;
            }
            if (source.MatchesTagAt(j, kStyleCloseTag))
            {
                ExpandStyleClosing(w, depth + 1);
                j += static_cast<int32_t>(kStyleCloseTag.size()) - 1;
                continue;
            }
        }
        WriteCode(w, c);
    }
}

void VLD_Text::SetTextDirect(Ref<System::String> text)
{
    // Set before the conversion: with SerializedText left over from earlier, escapes would be
    // read. It also keeps ConvertInputToCodePoints from overwriting the buffer with m_text, which
    // is not changed here.
    m_inputSource = VLD_TextInputSource::CharacterArray;
    StringToCodePoints(text);
    MarkInputChanged();
}

void VLD_Text::SetTextDirect(Ref<System::String> text, bool)
{
    SetTextDirect(text);
}

void VLD_Text::SetFormattedText(Ref<System::String> format, float arg0)
{
    // The unused places hold 255, so a {1} or {2} in such a format takes that value.
    SetFormattedTextOf(format, {arg0, 255.0f, 255.0f});
}

void VLD_Text::SetFormattedText(Ref<System::String> format, float arg0, float arg1)
{
    SetFormattedTextOf(format, {arg0, arg1, 255.0f});
}

void VLD_Text::SetFormattedText(Ref<System::String> format, float arg0, float arg1, float arg2)
{
    SetFormattedTextOf(format, {arg0, arg1, arg2});
}

void VLD_Text::SetFormattedTextOf(Ref<System::String> format, const std::array<float, 3>& args)
{
    if (format.IsNull())
        ScriptRuntime::ThrowNullReference();
    const System::String& units = *format;
    // Declared outside the loop, so a precision holds for later placeholders without one: in
    // "{0:2} {1}" both numbers get two decimals.
    int32_t precision = 0;
    int32_t index = 0;
    for (int32_t i = 0; i < units.GetLength(); ++i)
    {
        if (units[i] != u'{')
        {
            PutFormatUnit(index, units[i]);
            continue;
        }
        // Reading past the format raises the index error.
        const bool hasPrecision = units[i + 2] == u':';
        if (hasPrecision)
            precision = units[i + 3] - u'0';
        const char16_t selector = units[i + 1];
        // Any other selector appends nothing, and the placeholder is skipped.
        if (selector >= u'0' && selector <= u'2')
            AppendFloat(args[static_cast<size_t>(selector - u'0')], index, precision);
        // Lands on the closing brace, which the loop then steps over: "{0}" takes 2 and "{0:2}"
        // takes 4.
        i += hasPrecision ? 4 : 2;
    }
    m_inputCharArray[static_cast<size_t>(index)] = u'\0';
    // The length leaves out the ending 0.
    m_inputCharArrayLength = index;
    m_inputSource = VLD_TextInputSource::FormattedText;
    MarkInputChanged();
}

void VLD_Text::PutFormatUnit(int32_t& index, char16_t unit)
{
    // A result that is too long raises an error instead of being cut. It leaves the setter before
    // the length, the source and the changed flags are touched.
    if (index < 0 || index >= kInputCharArrayUnits)
        ScriptRuntime::ThrowIndexOutOfRange();
    m_inputCharArray[static_cast<size_t>(index++)] = unit;
}

void VLD_Text::AppendFloat(float value, int32_t& index, int32_t precision)
{
    if (value < 0.0f)
    {
        PutFormatUnit(index, u'-');
        value = -value;
    }
    // The cap is for the table index alone; the loop below still writes as many digits as
    // precision asks for. A precision character below '0' gives a negative term and the index
    // error.
    const int32_t term = std::min(9, precision);
    if (term < 0)
        ScriptRuntime::ThrowIndexOutOfRange();
    // Added before the digits are taken, since everything after this truncates. The minus is
    // already written by now, so a small negative value whose digits all come out 0 keeps it.
    value += m_roundingTerms[static_cast<size_t>(term)];
    // Also catches NaN.
    const bool inRange = value < 2147483648.0f;
    // Casting a float of 2^31 or more to int32 is undefined, so such values and NaN are written as
    // 2147483647, with zeros for decimals.
    const int32_t integer = inRange ? static_cast<int32_t>(value) : INT_MAX;
    AppendInteger(integer, index, 0);
    if (precision <= 0)
        return;
    PutFormatUnit(index, u'.');
    float fraction = inRange ? value - static_cast<float>(integer) : 0.0f;
    for (int32_t p = 0; p < precision; ++p)
    {
        // Each turn moves the next decimal in front of the point: 0.75 becomes 7.5 and writes 7,
        // then 0.5 becomes 5 and writes 5.
        fraction *= 10.0f;
        const int32_t digit = std::clamp(static_cast<int32_t>(fraction), 0, 9);
        PutFormatUnit(index, static_cast<char16_t>(u'0' + digit));
        fraction -= static_cast<float>(digit);
    }
}

void VLD_Text::AppendInteger(int32_t value, int32_t& index, int32_t)
{
    // 64 bits wide because the negation of INT_MIN does not fit in 32.
    int64_t remaining = value;
    if (remaining < 0)
    {
        PutFormatUnit(index, u'-');
        remaining = -remaining;
    }
    // Taken after the minus so that the sign stays in front. The digits come out lowest first: 305
    // is written as 503 and then reversed.
    const int32_t start = index;
    while (remaining > 9)
    {
        PutFormatUnit(index, static_cast<char16_t>(u'0' + remaining % 10));
        remaining /= 10;
    }
    PutFormatUnit(index, static_cast<char16_t>(u'0' + remaining));
    std::reverse(m_inputCharArray.begin() + start, m_inputCharArray.begin() + index);
}

void VLD_Text::SetTextFromBuilder(Ref<System::Text::StringBuilder> builder)
{
    m_inputSource = VLD_TextInputSource::CharacterArray;
    BuilderToCodePoints(builder);
    MarkInputChanged();
}

void VLD_Text::SetCharacters(Ref<System::Array<char16_t>> units)
{
    // A null or empty array leaves the current text in place; it does not clear it.
    if (units.IsNull() || units->Length() == 0)
        return;
    SetCharacters(units, 0, units->Length());
}

namespace VLD_TextInputDetail
{
// A range inside an array of the given length; past the end an index error.
void CheckRange(int32_t arrayLength, int32_t start, int32_t length)
{
    // Summed in 64 bits, since two large int32 values could overflow and pass the check.
    if (start < 0 || length < 0 || static_cast<int64_t>(start) + length > arrayLength)
        ScriptRuntime::ThrowIndexOutOfRange();
}
} // namespace VLD_TextInputDetail

void VLD_Text::SetCharacters(Ref<System::Array<char16_t>> units, int32_t start, int32_t length)
{
    // A length of 0 returns before the range check, so start is not tested then.
    if (units.IsNull() || length == 0 || units->Length() == 0)
        return;
    CheckRange(units->Length(), start, length);
    InputSource source;
    source.units = units->Data() + start;
    source.length = length;
    // Set after the range check, so a bad range leaves the text's state unchanged. The caller's
    // array is read just during this call; its characters are copied to m_charBuffer.
    m_inputSource = VLD_TextInputSource::CharacterArray;
    SourceToCodePoints(source, InputPath::Array);
    MarkInputChanged();
}

void VLD_Text::SetCodePoints(Ref<System::Array<int32_t>> codePoints, int32_t start, int32_t length)
{
    if (codePoints.IsNull() || length == 0 || codePoints->Length() == 0)
        return;
    CheckRange(codePoints->Length(), start, length);
    InputSource source;
    // Entries can exceed 16 bits and are copied whole, though tags and the n, r and t escapes
    // among them are still resolved.
    source.codes = codePoints->Data() + start;
    source.length = length;
    m_inputSource = VLD_TextInputSource::CharacterArray;
    SourceToCodePoints(source, InputPath::Array);
    MarkInputChanged();
}

void VLD_Text::UpdateTextWithoutRendering(Ref<System::String> text)
{
    m_text = text;
    // In force just for the update below; afterwards the mode is Render, whatever it was before.
    // The update is forced at once, so nothing is marked dirty here.
    m_renderMode = VLD_TextRenderFlags::DontRender;
    m_inputParsingRequired = true;
    ForceMeshUpdate();
    m_renderMode = VLD_TextRenderFlags::Render;
}
} // namespace Veldtype
