/*
 * Cuts preprocessor blocks out of GLSL source and decodes the decorated names of uniforms by plain
 * text search, without a real preprocessor or parser. ExtractIfdefBlocks finds each opening
 * directive, lets FindMatchingEndif locate its end and splits the text between result and
 * remainder. The two name functions work on one name at a time and share nothing with the
 * extraction but the helper namespace.
 */
#include "Runtime/GfxDevice/GLSLUtilities.h"

#include "Runtime/LogSink/Format.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace GLSLUtilitiesCpp
{
constexpr const char kEndif[] = "#endif";
constexpr size_t kEndifLength = sizeof(kEndif) - 1;

bool IsDirectiveEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The position of the "#" of the "#endif" matching a block whose code starts at `from`; npos when
// the source ends first. Every "#if..." opens one more level.
size_t FindMatchingEndif(const core::string& source, size_t from)
{
    // The block's own directive lies before the start position, so it is already counted here.
    int32_t depth = 1;
    size_t scan = from;
    for (;;)
    {
        const size_t endif = source.find(kEndif, scan);
        if (endif == core::string::npos)
            return core::string::npos;
        const size_t nested = source.find("#if", scan);
        if (nested != core::string::npos && nested < endif)
        {
            ++depth;
            // Going on one character later keeps this directive from being counted twice. The
            // search text also matches "#ifdef" and "#ifndef", which open a level as well.
            scan = nested + 1;
            continue;
        }
        if (--depth == 0)
            return endif;
        scan = endif + 1;
    }
}

// atoi's value, without its undefined overflow: clamped to 32 bits.
int32_t ParseIndex(const core::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
} // namespace GLSLUtilitiesCpp

// The remainder must be a different string from the source, because it is cleared before the
// source is read.
core::string ExtractIfdefBlocks(const char* name, const core::string& source, core::string* remainder)
{
    using namespace GLSLUtilitiesCpp;
    core::string result(source.get_memory_label());
    if (remainder != nullptr)
        remainder->clear();
    core::string directive("#ifdef ", kMemTempAlloc);
    directive += name;

    bool taken = false;
    size_t previousEnd = 0;
    size_t search = 0;
    for (;;)
    {
        const size_t found = source.find(directive, search);
        if (found == core::string::npos)
            break;
        const size_t codeStart = found + directive.size();
        // A longer name that starts with this one, or the source's end: no block here.
        if (codeStart >= source.size() || !IsDirectiveEnd(source[codeStart]))
        {
            search = found + 1;
            continue;
        }
        const size_t endif = FindMatchingEndif(source, codeStart);
        if (endif == core::string::npos)
            break;
        if (!taken)
        {
            // Neither part outgrows the source: one allocation each instead of regrowing per block.
            result.reserve(source.size());
            if (remainder != nullptr)
                remainder->reserve(source.size());
        }
        // The copied code starts with the whitespace character that ended the directive, so text
        // from consecutive blocks stays separated.
        result.append(source, codeStart, endif - codeStart);
        if (remainder != nullptr)
            remainder->append(source, previousEnd, found - previousEnd);
        // The block ends with the character after "#endif" (its line end).
        const size_t blockEnd = endif + kEndifLength + 1;
        // An "#endif" at the very end of the source has no character after it; the clamp keeps the
        // later searches and copies within the string.
        previousEnd = blockEnd < source.size() ? blockEnd : source.size();
        search = previousEnd;
        taken = true;
    }
    if (remainder != nullptr)
    {
        // Without a block the remainder is the whole source; otherwise only the text after the
        // last block is still to be added.
        if (!taken)
            *remainder = source;
        else if (previousEnd < source.size())
            remainder->append(source, previousEnd, source.size() - previousEnd);
    }
    return result;
}

bool IsArrayUniformName(const char* name, size_t length, int32_t reportedArraySize, bool* endsWithZeroIndex)
{
    // The length test also keeps the comparison from reading before the start of the name, and a
    // bare "[0]" does not count as an array.
    const bool zeroIndex = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithZeroIndex != nullptr)
        *endsWithZeroIndex = zeroIndex;
    return zeroIndex || reportedArraySize > 1;
}

bool ParseStructMemberName(const core::string& name, core::string& structName, core::string& memberName,
                           int32_t& elementIndex, core::string& error)
{
    using namespace GLSLUtilitiesCpp;
    error.clear();
    const size_t arrayEnd = name.find("].");
    if (arrayEnd != core::string::npos)
    {
        if (name.find("].", arrayEnd + 2) != core::string::npos)
        {
            error = Format("struct parameter '%s' has nested arrays", name.c_str());
            return true;
        }
        // No "[" before the "]." leaves an empty index text, which is no number.
        const size_t open = name.find('[');
        const bool opened = open != core::string::npos && open < arrayEnd;
        const core::string indexText = opened ? name.substr(open + 1, arrayEnd - open - 1) : core::string();
        const int32_t index = ParseIndex(indexText);
        // The conversion gives 0 for text that is no number, so 0 is accepted only when the text
        // is exactly "0". This also rejects the empty text of a name without an opening bracket,
        // so the position used below is valid.
        if (index == 0 && indexText != "0")
        {
            error = Format("array index of struct parameter '%s' cannot be recognized", name.c_str());
            return true;
        }
        // For "s[3].m" the bracket is at 1 and the "]." at 3, which gives "s", index text "3" and,
        // from position 5, "m".
        structName = name.substr(0, open);
        memberName = name.substr(arrayEnd + 2);
        elementIndex = index;
        return true;
    }
    const size_t arrayMember = name.find("Array.");
    if (arrayMember != core::string::npos)
    {
        // The 5 keeps the word "Array" in the struct's name and the 6 skips the dot too:
        // "sArray.m" matches at 1 and splits into "sArray" and "m".
        structName = name.substr(0, arrayMember + 5);
        memberName = name.substr(arrayMember + 6);
        elementIndex = 0;
        return true;
    }
    return false;
}
