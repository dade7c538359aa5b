#include "Libraries/StandardScripts/Text/InvariantFormat.h"

#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Ostrevan
{
namespace InvariantFormatCpp
{
// The class library's white space for number parsing: space and the controls tab to carriage return.
bool IsNumberWhite(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

std::u16string_view TrimWhite(std::u16string_view text)
{
    while (!text.empty() && IsNumberWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsNumberWhite(text.back()))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void ThrowBadFormat()
{
    ScriptRuntime::RaiseNew<System::FormatException>("Input string was not in a correct format.");
}

[[noreturn]] void ThrowOverflow(std::string_view typeName)
{
    ScriptRuntime::RaiseNew<System::OverflowException>(std::string("Value was either too large or too small for ") +
                                                       std::string(typeName) + ".");
}

// A decimal number scanned out of text: plain ASCII "-digits.digitsE-digits" for std::from_chars,
// with the separators and white space gone, and the decimal magnitude of its first significant digit,
// which tells an overflow from an underflow when from_chars finds the value out of range.
struct ScannedNumber
{
    std::string ascii;
    bool negative = false;
    bool hasNonZeroDigit = false;
    int64_t magnitude = 0; // 10^(magnitude - 1) <= |value| < 10^magnitude
};

// Saturates far beyond any exponent a double can use, so a long exponent still scans.
constexpr int64_t kExponentLimit = 1000000000;

// Follows the class library's number grammar: sign, integer digits with group separators after the
// first digit, an optional point and fraction (digits needed on one side), an optional exponent.
// False when text remains or no digit was found.
bool ScanDecimal(std::u16string_view text, bool allowFraction, ScannedNumber& out)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        out.negative = text[i++] == u'-';
    if (out.negative)
        out.ascii.push_back('-');
    bool anyDigit = false;
    int64_t significantBeforePoint = 0;
    int64_t zerosAfterPoint = 0;
    for (; i < text.size(); ++i)
    {
        if (IsDigit(text[i]))
        {
            anyDigit = true;
            if (text[i] != u'0' || out.hasNonZeroDigit)
            {
                out.hasNonZeroDigit = true;
                ++significantBeforePoint;
            }
            out.ascii.push_back(static_cast<char>(text[i]));
        }
        else if (text[i] == u',' && anyDigit && allowFraction)
            continue; // a group separator: only after a digit, and only in the integer part
        else
            break;
    }
    if (allowFraction && i < text.size() && text[i] == u'.')
    {
        ++i;
        if (!anyDigit)
            out.ascii.push_back('0');
        out.ascii.push_back('.');
        for (; i < text.size() && IsDigit(text[i]); ++i)
        {
            anyDigit = true;
            if (!out.hasNonZeroDigit)
            {
                if (text[i] == u'0')
                    ++zerosAfterPoint;
                else
                    out.hasNonZeroDigit = true;
            }
            out.ascii.push_back(static_cast<char>(text[i]));
        }
    }
    if (!anyDigit)
        return false;
    int64_t exponent = 0;
    if (allowFraction && i < text.size() && (text[i] == u'e' || text[i] == u'E'))
    {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            negativeExponent = text[j++] == u'-';
        if (j < text.size() && IsDigit(text[j]))
        {
            for (; j < text.size() && IsDigit(text[j]); ++j)
                exponent = std::min(exponent * 10 + (text[j] - u'0'), kExponentLimit);
            if (negativeExponent)
                exponent = -exponent;
            out.ascii += 'e';
            out.ascii += std::to_string(exponent);
            i = j;
        }
    }
    out.magnitude = (significantBeforePoint > 0 ? significantBeforePoint : -zerosAfterPoint) + exponent;
    return i == text.size();
}

// "Infinity", "-Infinity" and "NaN" as the invariant culture spells them; true when text is one.
template <class Float> bool ParseSymbol(std::u16string_view text, Float& value)
{
    if (text == u"Infinity")
        value = std::numeric_limits<Float>::infinity();
    else if (text == u"-Infinity")
        value = -std::numeric_limits<Float>::infinity();
    else if (text == u"NaN")
        value = std::numeric_limits<Float>::quiet_NaN();
    else
        return false;
    return true;
}

template <class Float> Float ParseFloating(std::u16string_view text, std::string_view typeName)
{
    text = TrimWhite(text);
    Float value = 0;
    if (ParseSymbol(text, value))
        return value;
    ScannedNumber number;
    if (!ScanDecimal(text, true, number))
        ThrowBadFormat();
    const char* first = number.ascii.data();
    const char* last = first + number.ascii.size();
    const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
    {
        if (number.magnitude > 0)
            ThrowOverflow(typeName);
        return number.negative ? -Float(0) : Float(0); // too small: zero, as the class library reads it
    }
    if (result.ec != std::errc() || result.ptr != last)
        ThrowBadFormat(); // cannot happen for scanned text; kept so nothing half-read passes
    if (std::isinf(value))
        ThrowOverflow(typeName);
    return value;
}
} // namespace InvariantFormatCpp

double InvariantFormat::ParseDoubleText(std::u16string_view text)
{
    return InvariantFormatCpp::ParseFloating<double>(text, "Double");
}

float InvariantFormat::ParseFloatText(std::u16string_view text)
{
    return InvariantFormatCpp::ParseFloating<float>(text, "Single");
}

int32_t InvariantFormat::ParseIntText(std::u16string_view text)
{
    InvariantFormatCpp::ScannedNumber number;
    if (!InvariantFormatCpp::ScanDecimal(InvariantFormatCpp::TrimWhite(text), false, number))
        InvariantFormatCpp::ThrowBadFormat();
    int32_t value = 0;
    const char* first = number.ascii.data();
    const char* last = first + number.ascii.size();
    const std::from_chars_result result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range)
        InvariantFormatCpp::ThrowOverflow("an Int32");
    if (result.ec != std::errc() || result.ptr != last)
        InvariantFormatCpp::ThrowBadFormat();
    return value;
}

double InvariantFormat::ParseDouble(Ref<System::String> s)
{
    if (s.IsNull())
        ScriptRuntime::ThrowArgumentNull("s");
    return ParseDoubleText(s->View());
}

float InvariantFormat::ParseFloat(Ref<System::String> s)
{
    if (s.IsNull())
        ScriptRuntime::ThrowArgumentNull("s");
    return ParseFloatText(s->View());
}

int32_t InvariantFormat::ParseInt(Ref<System::String> s)
{
    if (s.IsNull())
        ScriptRuntime::ThrowArgumentNull("s");
    return ParseIntText(s->View());
}

Ref<System::String> InvariantFormat::FormatTimestamp(System::DateTime value)
{
    std::u16string text;
    auto append = [&text](int32_t number, bool pad) {
        if (pad && number <= 9)
            text += u'0';
        for (char c : std::to_string(number))
            text += static_cast<char16_t>(c);
    };
    append(value.get_Year(), false);
    text += u'-';
    append(value.get_Month(), true);
    text += u'-';
    append(value.get_Day(), true);
    text += u' ';
    append(value.get_Hour(), true);
    text += u':';
    append(value.get_Minute(), true);
    text += u':';
    append(value.get_Second(), true);
    text += u'Z';
    return System::String::New(text);
}

std::string InvariantFormat::FormatRoundTrip(double value)
{
    return ScriptRuntime::FormatValueToUtf8(ScriptRuntime::Box(value).Get(), "R");
}
} // namespace Ostrevan
