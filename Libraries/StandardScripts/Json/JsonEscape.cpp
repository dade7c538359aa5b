#include "Libraries/StandardScripts/Json/JsonEscape.h"

namespace Ostrevan
{
void AppendJsonEscaped(std::u16string_view text, std::u16string& output, JsonEscapeRange range)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    output.reserve(output.size() + text.size() + text.size() / 10);
    const char16_t highestPlain = range == JsonEscapeRange::ControlCharacters ? 0xFFFF : 126;
    for (char16_t c : text)
    {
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
