/*
 * Turns a colour string into 32-bit RGBA along one of two paths chosen by the first character.
 * Text without a leading '#' is looked up in a constant name table; text with one is checked as
 * hex, expanded to digit pairs and converted. No state is kept between calls.
 */
#include "Runtime/Math/HtmlColor.h"

#include "Runtime/Utilities/HexString.h"

#include <cstddef>

namespace HtmlColor
{
struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

// Searched in this order; "cyan" and "aqua", "fuchsia" and "magenta" are aliases.
constexpr NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},        {"cyan", {0, 255, 255, 255}},     {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},   {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},   {"lime", {0, 255, 0, 255}},       {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}},  {"silver", {192, 192, 192, 255}}, {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},        {"orange", {255, 165, 0, 255}},   {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},     {"green", {0, 128, 0, 255}},      {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},       {"teal", {0, 128, 128, 255}},     {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},  {"transparent", {0, 0, 0, 0}},
};

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whole-string comparison; only A-Z fold, so no locale can change what matches.
bool EqualsIgnoringAsciiCase(const core::string& text, const char* name)
{
    // name has to be lower case already, since only the text's letters are folded.
    size_t i = 0;
    for (; i < text.size(); ++i)
    {
        // Testing the terminator first stops a text longer than name at its end, before anything
        // past it is read.
        if (name[i] == '\0' || ToLowerAscii(text[i]) != name[i])
            return false;
    }
    // Rejects a text that is only a prefix, such as "re" against "red".
    return name[i] == '\0';
}
} // namespace HtmlColor

bool ParseHtmlColor(const core::string& text, ColorRGBA32* out)
{
    using namespace HtmlColor;
    *out = ColorRGBA32(255, 255, 255, 255);

    // Empty text also takes the name path, where it matches no entry and gives false; this keeps
    // text[0] from being read on it.
    if (text.empty() || text[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            if (EqualsIgnoringAsciiCase(text, named.name))
            {
                *out = named.color;
                return true;
            }
        }
        return false;
    }

    const size_t length = text.size();
    if (length > 9)
        return false;
    // All digits are checked before any is converted, so HexDigitValue cannot be negative in the
    // arithmetic below.
    for (size_t i = 1; i < length; ++i)
        if (HexDigitValue(text[i]) < 0)
            return false;

    // The digits after '#', each written twice for the short forms (#f80 reads as #ff8800).
    char digits[8];
    size_t digitCount;
    if (length == 7 || length == 9)
    {
        digitCount = length - 1;
        for (size_t i = 0; i < digitCount; ++i)
            digits[i] = text[i + 1];
    }
    else if (length == 4 || length == 5)
    {
        // "#RGB" gives 6 digits and "#RGBA" gives 8, which fills the buffer exactly.
        digitCount = (length - 1) * 2;
        for (size_t i = 0; i + 1 < length; ++i)
            digits[2 * i] = digits[2 * i + 1] = text[i + 1];
    }
    else
    {
        return false;
    }

    // Alpha stays 255 when only three pairs were given: #f80 ends as 255, 136, 0, 255.
    uint8_t bytes[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < digitCount / 2; ++i)
        bytes[i] = static_cast<uint8_t>(HexDigitValue(digits[2 * i]) * 16 + HexDigitValue(digits[2 * i + 1]));
    *out = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}
