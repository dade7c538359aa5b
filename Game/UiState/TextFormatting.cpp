/*
 * Builds display strings in a stack-held Text, which becomes one String at the end of a call. The
 * time methods start with SpanOf, which writes the minus sign, stores the magnitude in s_LastSpan
 * and returns it, so the code after it deals with spans of zero or more. FormatTime then works on
 * one flag per unit: it closes gaps, drops units, fills spare parts and prints.
 */
#include "Game/UiState/TextFormatting.h"

#include "ScriptAPI/Core/Mathf.h"

#include <cmath>
#include <string_view>

namespace Brenvik
{
namespace TextFormattingCpp
{
// The text of one call: short enough for any int32 number or time span, so it never grows.
class Text
{
public:
    void Put(char16_t c) { m_Chars[m_Length++] = c; }
    void Put(int64_t value)
    {
        if (value < 0)
        {
            Put(TextFormatting::kMinus);
            value = -value;
        }
        char16_t digits[20];
        int32_t count = 0;
        // Runs once even for 0, which gives "0"; the digits come out last first and are put in
        // reverse.
        do
        {
            digits[count++] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0)
            Put(digits[--count]);
    }
    // value with the pad before it when it is below 10.
    void PutPadded(int64_t value)
    {
        if (value < 10)
            Put(TextFormatting::kPad);
        Put(value);
    }
    // value as exactly `width` digits, zeros on the left.
    void PutDigits(int64_t value, int32_t width)
    {
        // Fills from the right, so 7 with width 3 becomes "007"; digits beyond the width are
        // dropped.
        for (int32_t i = width - 1; i >= 0; --i)
        {
            m_Chars[m_Length + i] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        }
        m_Length += width;
    }
    void DropLast() { --m_Length; }
    // Passes just the first m_Length characters, as the rest of m_Chars is left uninitialised.
    Ref<System::String> Make() const { return System::String::New(std::u16string_view(m_Chars, m_Length)); }

private:
    char16_t m_Chars[96];
    int32_t m_Length = 0;
};

constexpr int32_t kMaxDecimals = 9;

// The sign is read from the ticks, so a negative input that becomes zero ticks gets no minus.
System::TimeSpan SpanOf(float milliseconds, Text& text)
{
    System::TimeSpan span = System::TimeSpan::FromMilliseconds(milliseconds);
    if (span.m_Ticks < 0)
    {
        text.Put(TextFormatting::kMinus);
        span = span.Negate();
    }
    TextFormatting::s_LastSpan = span;
    return span;
}

int64_t Truncated(double total)
{
    return static_cast<int64_t>(total);
}

// A zero unit is left out even between two others: 3605000 ms gives "01h05s".
void PutDuration(Text& text, System::TimeSpan span)
{
    if (span.get_Hours() > 0)
    {
        text.PutPadded(span.get_Hours());
        text.Put(TextFormatting::kHours);
    }
    if (span.get_Minutes() > 0)
    {
        text.PutPadded(span.get_Minutes());
        text.Put(TextFormatting::kMinutes);
    }
    text.PutPadded(span.get_Seconds());
    text.Put(TextFormatting::kSeconds);
}

// Ordered from largest to smallest; the loops in FormatTime reach the next larger unit by
// subtracting one.
enum Unit : int32_t
{
    kDayUnit = 0,
    kHourUnit = 1,
    kMinuteUnit = 2,
    kSecondUnit = 3,
    kHundredthUnit = 4,
    kUnitCount = 5,
};

// Step 1 of FormatTime: the asked units with the gaps between them closed.
void CloseGaps(bool (&on)[kUnitCount])
{
    const bool h = on[kHundredthUnit], s = on[kSecondUnit], m = on[kMinuteUnit], H = on[kHourUnit], d = on[kDayUnit];
    if (h && !s && (m || H || d))
        on[kSecondUnit] = true;
    if ((h || s) && (H || d) && !m)
        on[kMinuteUnit] = true;
    if ((h || s || m) && d && !H)
        on[kHourUnit] = true;
}

// A unit whose larger neighbour is off prints the span's total, so 90 minutes without hours gives
// "90m", not "30m".
void PutTime(Text& text, const bool (&on)[kUnitCount], System::TimeSpan span)
{
    if (on[kDayUnit])
    {
        text.PutPadded(span.get_Days());
        text.Put(TextFormatting::kDays);
    }
    if (on[kHourUnit])
    {
        text.PutPadded(on[kDayUnit] ? span.get_Hours() : Truncated(span.get_TotalHours()));
        text.Put(TextFormatting::kHours);
    }
    if (on[kMinuteUnit])
    {
        text.PutPadded(on[kHourUnit] ? span.get_Minutes() : Truncated(span.get_TotalMinutes()));
        text.Put(TextFormatting::kMinutes);
    }
    if (on[kSecondUnit])
    {
        text.PutPadded(on[kMinuteUnit] ? span.get_Seconds() : Truncated(span.get_TotalSeconds()));
        text.Put(on[kHundredthUnit] ? TextFormatting::kGroupSeparator : TextFormatting::kSeconds);
    }
    if (on[kHundredthUnit])
    {
        const int64_t value = on[kSecondUnit] ? span.get_Milliseconds() : Truncated(span.get_TotalMilliseconds());
        if (!on[kSecondUnit])
        {
            text.Put(TextFormatting::kPad);
            text.Put(TextFormatting::kGroupSeparator);
        }
        if (value < 100)
            text.Put(TextFormatting::kPad);
        text.Put(value / 10);
        text.Put(TextFormatting::kSeconds);
    }
}
} // namespace TextFormattingCpp

using namespace TextFormattingCpp;

// For 12.5 with decimals 2 and minDecimals 0, the scaled x is 1250; stripping one zero leaves 125
// and n at 1, so whole is 12, the remainder 5 and the text "12.5".
Ref<System::String> TextFormatting::FormatNumber(int32_t decimals, int32_t minDecimals, float value)
{
    Text text;
    if (value < 0.0f)
    {
        text.Put(kMinus);
        value = -value;
    }
    int32_t n = decimals > kMaxDecimals ? kMaxDecimals : decimals;
    for (int32_t i = 0; i < n; ++i)
        value *= 10.0f;
    int64_t x = static_cast<int64_t>(std::floor(static_cast<double>(value)));
    int32_t stripped = 0;
    while (stripped < n - minDecimals && x % 10 == 0)
    {
        x /= 10;
        ++stripped;
    }
    n -= stripped;
    int64_t power = 1;
    for (int32_t i = 0; i < n; ++i)
        power *= 10;
    const int64_t whole = n < 1 ? x : x / power;
    if (whole > 1000)
    {
        text.Put(whole / 1000);
        text.Put(kGroupSeparator);
        text.PutDigits(whole % 1000, 3);
    }
    else
        text.Put(whole);
    if (n >= 1)
    {
        text.Put(kDecimalSeparator);
        text.PutDigits(x % power, n);
    }
    return text.Make();
}

Ref<System::String> TextFormatting::FormatTime(int32_t maxParts, bool showHundredths, bool showSeconds, bool showMinutes,
                                               bool showHours, bool showDays, bool noFill, float milliseconds)
{
    Text text;
    bool on[kUnitCount] = {showDays, showHours, showMinutes, showSeconds, showHundredths};
    CloseGaps(on);
    const System::TimeSpan span = SpanOf(milliseconds, text);
    const int64_t components[kUnitCount] = {Truncated(span.get_TotalDays()), span.get_Hours(), span.get_Minutes(),
                                            span.get_Seconds(), span.get_Milliseconds()};
    int32_t remaining = maxParts;
    for (int32_t unit = kDayUnit; unit < kUnitCount; ++unit)
    {
        // The larger unit's flag is already final here, so a zero unit stays once the one above it
        // is printed: 1 h 5 s keeps its "00m".
        const bool larger = unit > kDayUnit && on[unit - 1];
        on[unit] = on[unit] && remaining > 0 && (components[unit] > 0 || larger);
        if (on[unit])
            --remaining;
    }
    // 65000 ms with minutes and seconds asked and maxParts 3 leaves one part, which adds
    // hundredths: "01m05,00s".
    for (int32_t unit = kHundredthUnit; unit > kDayUnit && remaining >= 1 && !noFill; --unit)
        if (!on[unit])
        {
            on[unit] = true;
            --remaining;
        }
    PutTime(text, on, span);
    return text.Make();
}

Ref<System::String> TextFormatting::FormatDuration(float milliseconds)
{
    Text text;
    // SpanOf finishes before PutDuration's body starts, so the minus lands in front of the digits.
    PutDuration(text, SpanOf(milliseconds, text));
    return text.Make();
}

Ref<System::String> TextFormatting::FormatDurationWithHundredths(float milliseconds)
{
    Text text;
    const System::TimeSpan span = SpanOf(milliseconds, text);
    PutDuration(text, span);
    // PutDuration ends with the seconds suffix, which has to make room for the hundredths: for
    // 123450 ms, "02m03s" becomes "02m03,45s".
    text.DropLast();
    text.Put(kGroupSeparator);
    text.PutDigits(span.get_Milliseconds() / 10, 2);
    text.Put(kSeconds);
    return text.Make();
}
} // namespace Brenvik
