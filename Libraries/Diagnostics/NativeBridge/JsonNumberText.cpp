#include "Libraries/Diagnostics/NativeBridge/JsonNumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace OstrevanDiagnostics
{
namespace
{
// Fixed notation gives way to exponent notation at this decimal exponent and below.
constexpr int kSmallestFixedExponent = -4;

void AppendAscii(std::string_view text, std::u16string& output)
{
    output.append(text.begin(), text.end());
}

// Lays out the scientific text std::to_chars wrote ("-d.ddde+XX") in general notation.
void AppendScientificAsGeneral(std::string_view scientific, int digits, std::u16string& output)
{
    size_t at = 0;
    if (scientific[at] == '-')
    {
        output.push_back(u'-');
        ++at;
    }
    std::string mantissa;
    while (at < scientific.size() && scientific[at] != 'e')
    {
        if (scientific[at] != '.')
            mantissa.push_back(scientific[at]);
        ++at;
    }
    int exponent = 0;
    if (at < scientific.size())
    {
        const char* first = scientific.data() + at + 1;
        if (*first == '+')
            ++first;
        std::from_chars(first, scientific.data() + scientific.size(), exponent);
    }
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    if (mantissa == "0")
    {
        output.push_back(u'0');
        return;
    }
    const int count = static_cast<int>(mantissa.size());
    if (exponent < kSmallestFixedExponent || exponent >= digits)
    {
        output.push_back(static_cast<char16_t>(mantissa[0]));
        if (count > 1)
        {
            output.push_back(u'.');
            AppendAscii(std::string_view(mantissa).substr(1), output);
        }
        output.push_back(u'E');
        output.push_back(exponent < 0 ? u'-' : u'+');
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            output.push_back(u'0');
        AppendAscii(std::to_string(magnitude), output);
        return;
    }
    if (exponent < 0)
    {
        output.append(u"0.");
        output.append(static_cast<size_t>(-exponent - 1), u'0');
        AppendAscii(mantissa, output);
        return;
    }
    const int whole = exponent + 1;
    if (count <= whole)
    {
        AppendAscii(mantissa, output);
        output.append(static_cast<size_t>(whole - count), u'0');
        return;
    }
    AppendAscii(std::string_view(mantissa).substr(0, static_cast<size_t>(whole)), output);
    output.push_back(u'.');
    AppendAscii(std::string_view(mantissa).substr(static_cast<size_t>(whole)), output);
}

// NaN and the infinities as their words; true when value was one of them.
template <class T> bool AppendNonFinite(T value, std::u16string& output)
{
    if (std::isnan(value))
        output.append(u"NaN");
    else if (std::isinf(value))
        output.append(value < 0 ? u"-Infinity" : u"Infinity");
    else
        return false;
    return true;
}

template <class T> std::string_view Scientific(T value, int digits, char (&buffer)[64])
{
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific, digits - 1);
    return std::string_view(buffer, static_cast<size_t>(written.ptr - buffer));
}

template <class T> void AppendGeneralOf(T value, int digits, std::u16string& output)
{
    if (AppendNonFinite(value, output))
        return;
    char buffer[64];
    AppendScientificAsGeneral(Scientific(value, digits, buffer), digits, output);
}

template <class T> void AppendShortestOf(T value, int digits, int exactDigits, std::u16string& output)
{
    if (AppendNonFinite(value, output))
        return;
    char buffer[64];
    std::string_view text = Scientific(value, digits, buffer);
    T back{};
    std::from_chars(text.data(), text.data() + text.size(), back);
    if (back != value)
    {
        digits = exactDigits;
        text = Scientific(value, digits, buffer);
    }
    AppendScientificAsGeneral(text, digits, output);
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The word's digits from at, at least one; at moves past them.
bool SkipDigits(std::u16string_view word, size_t& at)
{
    const size_t first = at;
    while (at < word.size() && IsDigit(word[at]))
        ++at;
    return at > first;
}
} // namespace

void AppendGeneral(double value, int digits, std::u16string& output)
{
    AppendGeneralOf(value, digits, output);
}

void AppendGeneral(float value, int digits, std::u16string& output)
{
    AppendGeneralOf(value, digits, output);
}

void AppendShortestExact(float value, std::u16string& output)
{
    AppendShortestOf(value, kFloatDigits, kFloatExactDigits, output);
}

void AppendShortestExact(double value, std::u16string& output)
{
    AppendShortestOf(value, kDoubleDigits, kDoubleExactDigits, output);
}

void AppendDecimal(const System::Decimal& value, std::u16string& output)
{
    unsigned __int128 magnitude = (static_cast<unsigned __int128>(static_cast<uint32_t>(value.hi)) << 64) |
                                  (static_cast<unsigned __int128>(static_cast<uint32_t>(value.mid)) << 32) |
                                  static_cast<uint32_t>(value.lo);
    std::string digits;
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    const size_t scale = static_cast<size_t>(value.GetScale());
    if (digits.size() <= scale)
        digits.insert(0, scale + 1 - digits.size(), '0');
    if (value.IsNegative() && digits.find_first_not_of('0') != std::string::npos)
        output.push_back(u'-');
    AppendAscii(std::string_view(digits).substr(0, digits.size() - scale), output);
    if (scale > 0)
    {
        output.push_back(u'.');
        AppendAscii(std::string_view(digits).substr(digits.size() - scale), output);
    }
}

void AppendInteger(int64_t value, std::u16string& output)
{
    AppendAscii(std::to_string(value), output);
}

void AppendInteger(uint64_t value, std::u16string& output)
{
    AppendAscii(std::to_string(value), output);
}

bool ReadInteger(std::u16string_view word, int64_t& value)
{
    size_t at = 0;
    const bool negative = !word.empty() && word[0] == u'-';
    if (!word.empty() && (word[0] == u'-' || word[0] == u'+'))
        ++at;
    if (at == word.size())
        return false;
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    for (; at < word.size(); ++at)
    {
        if (!IsDigit(word[at]))
            return false;
        const uint64_t digit = static_cast<uint64_t>(word[at] - u'0');
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool ReadDouble(std::u16string_view word, double& value)
{
    size_t at = 0;
    if (!word.empty() && (word[0] == u'-' || word[0] == u'+'))
        ++at;
    bool anyDigit = SkipDigits(word, at);
    if (at < word.size() && word[at] == u'.')
    {
        ++at;
        anyDigit = SkipDigits(word, at) || anyDigit;
    }
    if (!anyDigit)
        return false;
    if (at < word.size() && (word[at] == u'e' || word[at] == u'E'))
    {
        ++at;
        if (at < word.size() && (word[at] == u'-' || word[at] == u'+'))
            ++at;
        if (!SkipDigits(word, at))
            return false;
    }
    if (at != word.size())
        return false;
    // Every unit is ASCII now; from_chars takes no leading plus.
    std::string ascii(word.begin() + (word[0] == u'+' ? 1 : 0), word.end());
    if (!ascii.empty() && ascii[0] == '.')
        ascii.insert(ascii.begin(), '0');
    else if (ascii.size() > 1 && ascii[0] == '-' && ascii[1] == '.')
        ascii.insert(ascii.begin() + 1, '0');
    double read = 0.0;
    const std::from_chars_result result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), read);
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size())
        return false;
    value = read;
    return true;
}
} // namespace OstrevanDiagnostics
