#include "Libraries/StandardScripts/Json/JsonNumberText.h"

#include "StandIns/ScriptRuntime/Char.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace Ostrevan
{
namespace JsonNumberTextCpp
{
// The class library's number white space (NumberStyles.AllowLeadingWhite): tab to carriage return, space.
bool IsNumberSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

std::u16string_view TrimNumberSpace(std::u16string_view text)
{
    while (!text.empty() && IsNumberSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsNumberSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringAsciiCase(std::u16string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(word[i]))
            return false;
    }
    return true;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Appends the digits of text from at to out (dropping group separators if allowed); returns past them.
size_t TakeDigits(std::u16string_view text, size_t at, bool groups, std::string& out, size_t& count)
{
    count = 0;
    while (at < text.size() && (IsDigit(text[at]) || (groups && count > 0 && text[at] == u',')))
    {
        if (text[at] != u',')
        {
            out += static_cast<char>(text[at]);
            ++count;
        }
        ++at;
    }
    return at;
}

// Digits with at most one full stop and nothing else, whose digits read as an integer of at most 2^53
// and whose fraction has at most 22 digits: the integer and the power of ten are both exact doubles, so
// one division rounds correctly and gives what from_chars gives (the common case of a document's numbers,
// without the copy and the general reader). False, with value untouched, for any other text.
bool ParseShortDecimal(std::u16string_view text, bool negative, double& value)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr uint64_t kLargestExact = uint64_t(1) << 53;
    uint64_t digits = 0;
    size_t digitCount = 0;
    size_t fractionDigits = 0;
    bool inFraction = false;
    for (const char16_t c : text)
    {
        if (IsDigit(c))
        {
            digits = digits * 10 + static_cast<uint64_t>(c - u'0');
            if (digits > kLargestExact)
                return false;
            ++digitCount;
            fractionDigits += inFraction ? 1 : 0;
        }
        else if (c == u'.' && !inFraction)
            inFraction = true;
        else
            return false;
    }
    if (digitCount == 0 || fractionDigits >= std::size(kPowersOfTen))
        return false;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
    value = negative ? -magnitude : magnitude;
    return true;
}

void AppendAscii(const char* begin, const char* end, std::u16string& output)
{
    for (const char* c = begin; c != end; ++c)
        output += static_cast<char16_t>(*c);
}
} // namespace JsonNumberTextCpp

bool ParseInvariantDouble(std::u16string_view text, NumberGroups groups, double& value)
{
    using namespace JsonNumberTextCpp;
    text = TrimNumberSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+'))
    {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    if (ParseShortDecimal(text, negative, value))
        return true;
    if (EqualsIgnoringAsciiCase(text, "infinity"))
    {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (EqualsIgnoringAsciiCase(text, "nan"))
    {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // The shape is checked here, so from_chars sees only plain digits: it would also take "inf" and "nan".
    std::string plain;
    plain.reserve(text.size() + 1);
    if (negative)
        plain += '-';
    size_t integerDigits = 0, fractionDigits = 0;
    size_t at = TakeDigits(text, 0, groups == NumberGroups::Allowed, plain, integerDigits);
    if (at < text.size() && text[at] == u'.')
    {
        plain += '.';
        at = TakeDigits(text, at + 1, false, plain, fractionDigits);
    }
    if (integerDigits + fractionDigits == 0)
        return false;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E'))
    {
        plain += 'e';
        ++at;
        if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
            plain += static_cast<char>(text[at++]);
        size_t exponentDigits = 0;
        at = TakeDigits(text, at, false, plain, exponentDigits);
        if (exponentDigits == 0)
            return false;
    }
    if (at != text.size())
        return false;
    double parsed = 0.0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (result.ec == std::errc::result_out_of_range)
    {
        // from_chars leaves the value alone when out of range: decide by the exponent's side.
        const bool tiny = plain.find("e-") != std::string::npos;
        parsed = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative)
            parsed = -parsed;
    }
    else if (result.ec != std::errc() || result.ptr != plain.data() + plain.size())
        return false;
    value = parsed;
    return true;
}

bool ParseInvariantInt64(std::u16string_view text, int64_t& value)
{
    using namespace JsonNumberTextCpp;
    text = TrimNumberSpace(text);
    std::string plain;
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+'))
    {
        if (text.front() == u'-')
            plain += '-';
        text.remove_prefix(1);
    }
    size_t digits = 0;
    if (TakeDigits(text, 0, false, plain, digits) != text.size() || digits == 0)
        return false;
    int64_t parsed = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size())
        return false;
    value = parsed;
    return true;
}

bool ParseInvariantBool(std::u16string_view text, bool& value)
{
    using namespace JsonNumberTextCpp;
    while (!text.empty() && System::Char::IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && System::Char::IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    if (EqualsIgnoringAsciiCase(text, "true"))
        value = true;
    else if (EqualsIgnoringAsciiCase(text, "false"))
        value = false;
    else
        return false;
    return true;
}

void AppendRoundTripText(double value, std::u16string& output)
{
    // Whole numbers below 10^15 are their digits in "R" too, and most of the numbers in documents: this
    // skips the formatter's text building. -0 keeps its sign, so it goes the general way.
    if (value == std::trunc(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value)))
        return AppendInteger(static_cast<int64_t>(value), output);
    // Between 1E-04 and 1E+15, "R" lays the shortest round-trip digits out without an exponent, which is
    // what to_chars gives in fixed notation without a precision: no text is built on the way.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-4 && magnitude < 1e15)
    {
        char buffer[48];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
        if (result.ec == std::errc())
            return JsonNumberTextCpp::AppendAscii(buffer, result.ptr, output);
    }
    const std::string text = ScriptRuntime::FormatDoubleToUtf8(value, "R");
    JsonNumberTextCpp::AppendAscii(text.data(), text.data() + text.size(), output);
}

void AppendRoundTripText(float value, std::u16string& output)
{
    const std::string text = ScriptRuntime::FormatSingleToUtf8(value, "R");
    JsonNumberTextCpp::AppendAscii(text.data(), text.data() + text.size(), output);
}

void AppendInteger(int64_t value, std::u16string& output)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    JsonNumberTextCpp::AppendAscii(buffer, result.ptr, output);
}

void AppendInteger(uint64_t value, std::u16string& output)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    JsonNumberTextCpp::AppendAscii(buffer, result.ptr, output);
}
} // namespace Ostrevan
