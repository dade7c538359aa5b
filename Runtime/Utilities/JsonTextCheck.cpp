/*
 * Scans the text once with a depth counter and an in-string flag, stops at the first zero byte or
 * when the counter passes 256, and puts the result into words.
 */
#include "Runtime/Utilities/JsonTextCheck.h"

JsonTextFault FindJsonTextFault(std::string_view text)
{
    int32_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '\0')
            return JsonTextFault::ZeroByte;
        if (inString)
        {
            // Steps over an escaped character, so the quote in \" does not end the string. A zero
            // byte after the backslash is left for the next turn, which reports it.
            if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\0')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > kMaxJsonTextNesting)
                return JsonTextFault::TooDeep;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return JsonTextFault::None;
}

const char* DescribeJsonTextFault(JsonTextFault fault)
{
    static_assert(kMaxJsonTextNesting == 256, "the message names the limit");
    switch (fault)
    {
        case JsonTextFault::TooDeep: return "it nests deeper than 256 levels";
        case JsonTextFault::ZeroByte: return "it holds a zero byte";
        case JsonTextFault::None: break;
    }
    return "";
}
