#include "StandIns/ScriptRuntime/Regex.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/String.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

// std::regex backtracks without a step budget: a quantifier on a quantified atom ("a**", which the
// class library refuses as a nested quantifier) or a repeat of a group that itself repeats ("(a*)*")
// takes time exponential in the pattern's or the input's length. Both are refused; a repeat is an
// unbounded quantifier or a range ("*", "+", "{2,}", "{1,3}"), not "?" or an exact count.
enum class QuantifierFault
{
    kNone,
    kStacked,
    kNestedRepeat,
};

// The length of the quantifier at i ("*", "+", "?" or a well-formed "{n}", "{n,}", "{n,m}"), 0 when
// none starts there (a brace that forms none is left to std::regex, which refuses it); repeats tells
// whether it can match its atom more than a fixed number of times.
size_t QuantifierLength(std::u16string_view pattern, size_t i, bool& repeats)
{
    const char16_t c = pattern[i];
    repeats = c == u'*' || c == u'+';
    if (c == u'*' || c == u'+' || c == u'?')
        return 1;
    if (c != u'{')
        return 0;
    size_t at = i + 1;
    const auto digits = [&]() {
        const size_t start = at;
        while (at < pattern.size() && pattern[at] >= u'0' && pattern[at] <= u'9')
            ++at;
        return at > start;
    };
    if (!digits())
        return 0;
    bool range = false;
    if (at < pattern.size() && pattern[at] == u',')
    {
        ++at;
        range = true;
        digits();
    }
    if (at >= pattern.size() || pattern[at] != u'}')
        return 0;
    repeats = range;
    return at + 1 - i;
}

QuantifierFault FindQuantifierFault(std::u16string_view pattern)
{
    // Per open group: whether something inside it repeats.
    std::vector<bool> groups(1, false);
    bool atomRepeats = false;  // the atom just read repeats (a group with a repeat inside)
    bool afterAtom = false;    // a quantifier here applies to an atom
    bool afterQuantifier = false;
    bool lazyTaken = false;
    for (size_t i = 0; i < pattern.size();)
    {
        const char16_t c = pattern[i];
        bool repeats = false;
        if (const size_t length = QuantifierLength(pattern, i, repeats))
        {
            if (afterQuantifier)
            {
                // One '?' after a quantifier makes it lazy; anything more quantifies a quantifier.
                if (c != u'?' || lazyTaken)
                    return QuantifierFault::kStacked;
                lazyTaken = true;
                ++i;
                continue;
            }
            if (afterAtom)
            {
                if (repeats && atomRepeats)
                    return QuantifierFault::kNestedRepeat;
                if (repeats)
                    groups.back() = true;
            }
            afterQuantifier = afterAtom;
            lazyTaken = false;
            afterAtom = false;
            i += length;
            continue;
        }
        afterQuantifier = false;
        atomRepeats = false;
        afterAtom = true;
        if (c == u'\\')
            i += 2;
        else if (c == u'[')
        {
            // A class holds no quantifier: up to its first unescaped ']' after the first character.
            size_t at = i + 1;
            if (at < pattern.size() && pattern[at] == u'^')
                ++at;
            if (at < pattern.size())
                ++at;
            while (at < pattern.size() && pattern[at] != u']')
                at += pattern[at] == u'\\' ? 2 : 1;
            i = at + 1;
        }
        else if (c == u'(')
        {
            groups.push_back(false);
            afterAtom = false;
            // "(?:", "(?=" and "(?!": the '?' opens no quantifier.
            i += i + 1 < pattern.size() && pattern[i + 1] == u'?' ? 3 : 1;
        }
        else if (c == u')' && groups.size() > 1)
        {
            atomRepeats = groups.back();
            groups.pop_back();
            if (atomRepeats)
                groups.back() = true;
            ++i;
        }
        else
        {
            // '|', '^' and '$' are no atoms (std::regex judges a quantifier after them).
            afterAtom = c != u'|' && c != u'^' && c != u'$';
            ++i;
        }
    }
    return QuantifierFault::kNone;
}
} // namespace RegexDetail

void Regex::Ctor(ScriptRuntime::Ref<String> pattern)
{
    Object::Ctor();
    if (pattern.IsNull())
        ScriptRuntime::ThrowArgumentNull("pattern");
    if (RegexDetail::GroupDepth(pattern->View()) > RegexDetail::kMaxGroupDepth)
        ScriptRuntime::ThrowArgument("Invalid pattern '" + pattern->ToUtf8() + "': groups nested too deeply", "pattern");
    switch (RegexDetail::FindQuantifierFault(pattern->View()))
    {
    case RegexDetail::QuantifierFault::kStacked:
        ScriptRuntime::ThrowArgument("Invalid pattern '" + pattern->ToUtf8() + "': nested quantifier", "pattern");
    case RegexDetail::QuantifierFault::kNestedRepeat:
        ScriptRuntime::ThrowArgument("Invalid pattern '" + pattern->ToUtf8() + "': a repeat of a group that repeats",
                                     "pattern");
    case RegexDetail::QuantifierFault::kNone:
        break;
    }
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
