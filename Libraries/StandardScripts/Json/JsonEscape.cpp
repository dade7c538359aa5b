/*
 * Appends the escaped form of a text to whatever output already holds, alternating between runs
 * copied whole and single characters that need an escape.
 */
#include "Libraries/StandardScripts/Json/JsonEscape.h"

namespace Ostrevan
{
void AppendJsonEscaped(std::u16string_view text, std::u16string& output, JsonEscapeRange range)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    // The extra tenth is only an estimate: 100 characters reserve 110, and more escapes just make
    // the string grow.
    output.reserve(output.size() + text.size() + text.size() / 10);
    const char16_t highestPlain = range == JsonEscapeRange::ControlCharacters ? 0xFFFF : 126;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A run of characters that need no escape goes over in one append.
        size_t plain = i;
        while (plain < text.size() && text[plain] >= 32 && text[plain] <= highestPlain && text[plain] != u'"' &&
               text[plain] != u'\\')
            ++plain;
        if (plain > i)
        {
            output.append(text.data() + i, plain - i);
            // The loop's own ++i then lands on plain, the first character not yet copied.
            i = plain - 1;
            continue;
        }
        const char16_t c = text[i];
        switch (c)
        {
            case u'"': output += u"\\\""; continue;
            case u'\\': output += u"\\\\"; continue;
            case u'\b': output += u"\\b"; continue;
            case u'\t': output += u"\\t"; continue;
            case u'\n': output += u"\\n"; continue;
            case u'\f': output += u"\\f"; continue;
            case u'\r': output += u"\\r"; continue;
            default: break;
        }
        if (c >= 32 && c <= highestPlain)
        {
            output += c;
            continue;
        }
        output += u"\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            output += kHex[(c >> shift) & 0xF];
    }
}
} // namespace Ostrevan
