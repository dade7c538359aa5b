/*
 * Prints floats with a fixed number of decimals and reads them back. Parsing works in two steps: a
 * pass over the characters turns away what is not allowed and builds a plain ASCII copy, which the
 * standard parser then reads. Neither direction keeps any state between calls.
 */
#include "Game/Localization/CultureSource.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <string>

namespace Brenvik
{
void CultureSource::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::String> CultureSource::FormatNumber(float value, Ref<System::String> format)
{
    int decimals = kDefaultDecimals;
    if (format && format->View().size() == 2 && format->View()[0] == kFixedFormat && format->View()[1] >= u'0' &&
        format->View()[1] <= u'9')
        decimals = static_cast<int>(format->View()[1] - u'0');
    // The longest case fits: a sign, 39 digits for the largest float, the point, 9 decimals and
    // the end mark are 51 characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
    std::string text = buffer;
    // "-0.00" reads as 0.
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-')
        text.erase(0, 1);
    for (char& c : text)
        if (c == '.')
            c = static_cast<char>(kDecimalSeparator);
    return System::String::FromUtf8(text);
}

bool CultureSource::TryParseNumber(Ref<System::String> text, ScriptRuntime::Out<float> value)
{
    if (!text)
        return false;
    std::string plain;
    bool digit = false;
    bool separator = false;
    const std::u16string_view view = text->View();
    for (size_t i = 0; i < view.size(); ++i)
    {
        const char16_t c = view[i];
        if (c >= u'0' && c <= u'9')
        {
            digit = true;
            plain += static_cast<char>(c);
        }
        else if (c == kDecimalSeparator && !separator)
        {
            separator = true;
            plain += '.';
        }
        else if ((c == u'-' || c == u'+') && i == 0)
        {
            // A leading plus is dropped, as std::from_chars does not accept one.
            if (c == u'-')
                plain += '-';
        }
        else
            return false;
    }
    // Turns away "", "-" and ".", which pass the loop.
    if (!digit)
        return false;
    float parsed = 0.0f;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (error == std::errc::result_out_of_range)
    {
        // Too large is infinite, too small is zero, as the runtime's own parse gives them.
        const size_t point = plain.find('.');
        // parsed is not set on this error, so the digits decide: a 1 followed by 39 zeros has a
        // nonzero digit before the point and becomes infinite, while a tiny fraction has none and
        // becomes zero.
        const std::string whole = plain.substr(0, point);
        const bool large = whole.find_first_of("123456789") != std::string::npos;
        const bool negative = plain[0] == '-';
        parsed = large ? std::numeric_limits<float>::infinity() : 0.0f;
        if (negative)
            parsed = -parsed;
    }
    else if (error != std::errc() || end != plain.data() + plain.size())
        return false;
    value = parsed;
    return true;
}
} // namespace Brenvik
