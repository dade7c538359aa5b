#include "StandIns/ScriptRuntime/Regex.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/String.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace System::Text::RegularExpressions
{
namespace RegexDetail
{
// wchar_t holds a whole code point here (32 bits), so a pattern's '.' or class takes a surrogate pair as
// one character, as the class library's does not; a lone surrogate is kept as it is.
std::wstring CodePoints(std::u16string_view units)
{
    static_assert(sizeof(wchar_t) == 4, "code points must fit a wchar_t");
    std::wstring points;
    points.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            points.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        }
        else
            points.push_back(static_cast<wchar_t>(unit));
    }
    return points;
}

// std::regex compiles and matches groups by recursion, so a deep nesting could run out of stack; the
// class library parses far deeper, but no caller here needs more than a few levels.
constexpr int kMaxGroupDepth = 64;

int GroupDepth(std::u16string_view pattern)
{
    int depth = 0, deepest = 0;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] == u'\\')
            ++i;
        else if (pattern[i] == u'(')
            deepest = std::max(deepest, ++depth);
        else if (pattern[i] == u')' && depth > 0)
            --depth;
    }
    return deepest;
}
} // namespace RegexDetail

void Regex::Ctor(ScriptRuntime::Ref<String> pattern)
{
    Object::Ctor();
    if (pattern.IsNull())
        ScriptRuntime::ThrowArgumentNull("pattern");
    if (RegexDetail::GroupDepth(pattern->View()) > RegexDetail::kMaxGroupDepth)
        ScriptRuntime::ThrowArgument("Invalid pattern '" + pattern->ToUtf8() + "': groups nested too deeply", "pattern");
    try
    {
        m_Compiled = std::wregex(RegexDetail::CodePoints(pattern->View()), std::regex_constants::ECMAScript);
    }
    catch (const std::regex_error& error)
    {
        ScriptRuntime::ThrowArgument("Invalid pattern '" + pattern->ToUtf8() + "': " + error.what(), "pattern");
    }
    m_Pattern = pattern;
}

bool Regex::IsMatch(ScriptRuntime::Ref<String> input)
{
    if (input.IsNull())
        ScriptRuntime::ThrowArgumentNull("input");
    const std::wstring points = RegexDetail::CodePoints(input->View());
    try
    {
        return std::regex_search(points, m_Compiled);
    }
    catch (const std::regex_error& error)
    {
        // The matcher's own limits (its stack or its step count) stand for the class library's time-out.
        ScriptRuntime::ThrowArgument(std::string("The pattern is too complex for the input: ") + error.what(), "input");
    }
}

bool Regex::IsMatch(ScriptRuntime::Ref<String> input, ScriptRuntime::Ref<String> pattern)
{
    return ScriptRuntime::New<Regex>(pattern)->IsMatch(input);
}
} // namespace System::Text::RegularExpressions
