#pragma once
// The body of a JSON string: the quotation mark, the backslash and the five control characters with short
// escapes (\b \t \n \f \r) are escaped; every other control character, which no JSON reader takes raw,
// becomes \u and four lower-case hexadecimal digits, as does every character past 126 when asked (the
// compact writer's pure-ASCII output). Any thread.
#include <string>
#include <string_view>

namespace Ostrevan
{
enum class JsonEscapeRange
{
    ControlCharacters,
    AllButPrintableAscii,
};

void AppendJsonEscaped(std::u16string_view text, std::u16string& output,
                       JsonEscapeRange range = JsonEscapeRange::ControlCharacters);
} // namespace Ostrevan
