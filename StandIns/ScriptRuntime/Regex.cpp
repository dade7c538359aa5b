#include "StandIns/ScriptRuntime/Regex.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/String.h"

#include <algorithm>
#include <optional>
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

// std::regex backtracks without a step budget. A quantifier on a quantified atom ("a**", which the
// class library refuses as a nested quantifier) takes time exponential in the pattern's length even
// against no text, and a repeat of a group that can match nothing and holds a repeat ("(a*)*",
// "(a?b*)+") or repeats nested three deep ("((a+)+)+") take time exponential in the text's length.
// These are refused; a repeat is "*", "+" or a range ("{2,}", "{1,3}"), not "?" or an exact count,
// and "(\.x+)+" (two deep, each pass taking a character) stays.
enum class QuantifierFault
{
    kNone,
    kStacked,
    kNestedRepeat,
};

constexpr int kMaxRepeatDepth = 2;

struct Quantifier
{
    size_t length = 0;     // 0: none starts here
    bool repeats = false;  // may match its atom more than a fixed number of times
    bool allowsNone = false; // may match its atom no time at all
};

// The quantifier at i: "*", "+", "?" or a well-formed "{n}", "{n,}", "{n,m}" (a brace that forms none
// is left to std::regex, which refuses it).
Quantifier QuantifierAt(std::u16string_view pattern, size_t i)
{
    const char16_t c = pattern[i];
    if (c == u'*' || c == u'+' || c == u'?')
        return {1, c != u'?', c != u'+'};
    if (c != u'{')
        return {};
    size_t at = i + 1;
    const size_t first = at;
    while (at < pattern.size() && pattern[at] >= u'0' && pattern[at] <= u'9')
        ++at;
    if (at == first)
        return {};
    const bool fromZero = pattern.substr(first, at - first).find_first_not_of(u'0') == std::u16string_view::npos;
    bool range = false;
    if (at < pattern.size() && pattern[at] == u',')
    {
        range = true;
        ++at;
        while (at < pattern.size() && pattern[at] >= u'0' && pattern[at] <= u'9')
            ++at;
    }
    if (at >= pattern.size() || pattern[at] != u'}')
        return {};
    return {at + 1 - i, range, fromZero};
}

QuantifierFault FindQuantifierFault(std::u16string_view pattern)
{
    // What is known of an atom, and of the part of its group read before it.
    struct Atom
    {
        bool nullable = true; // can match the empty text
        int depth = 0;        // repeats nested inside it, itself included
    };
    struct Group
    {
        int depth = 0;
        bool branchNullable = true; // the alternative being read
        bool anyBranchNullable = false;
    };
    std::vector<Group> groups(1);
    std::optional<Atom> pending; // the atom a quantifier would apply to
    bool afterQuantifier = false;
    bool lazyTaken = false;
    const auto commit = [&]() {
        if (pending)
        {
            groups.back().depth = std::max(groups.back().depth, pending->depth);
            groups.back().branchNullable = groups.back().branchNullable && pending->nullable;
        }
        pending.reset();
    };
    for (size_t i = 0; i < pattern.size();)
    {
        const char16_t c = pattern[i];
        if (const Quantifier quantifier = QuantifierAt(pattern, i); quantifier.length != 0)
        {
            i += quantifier.length;
            if (afterQuantifier)
            {
                // One '?' after a quantifier makes it lazy; anything more quantifies a quantifier.
                if (c != u'?' || lazyTaken)
                    return QuantifierFault::kStacked;
                lazyTaken = true;
                continue;
            }
            afterQuantifier = pending.has_value();
            lazyTaken = false;
            if (!pending)
                continue; // nothing to repeat: std::regex refuses it
            if (quantifier.repeats)
            {
                if ((pending->depth > 0 && pending->nullable) || pending->depth >= kMaxRepeatDepth)
                    return QuantifierFault::kNestedRepeat;
                ++pending->depth;
            }
            pending->nullable = pending->nullable || quantifier.allowsNone;
            continue;
        }
        afterQuantifier = false;
        commit();
        if (c == u'\\')
        {
            // "\b" and "\B" match between characters.
            const bool boundary = i + 1 < pattern.size() && (pattern[i + 1] == u'b' || pattern[i + 1] == u'B');
            pending = Atom{boundary, 0};
            i += 2;
        }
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
            pending = Atom{false, 0};
            i = at + 1;
        }
        else if (c == u'(')
        {
            groups.emplace_back();
            // "(?:", "(?=" and "(?!": the '?' opens no quantifier.
            i += i + 1 < pattern.size() && pattern[i + 1] == u'?' ? 3 : 1;
        }
        else if (c == u')' && groups.size() > 1)
        {
            const Group group = groups.back();
            groups.pop_back();
            pending = Atom{group.anyBranchNullable || group.branchNullable, group.depth};
            ++i;
        }
        else if (c == u'|')
        {
            groups.back().anyBranchNullable = groups.back().anyBranchNullable || groups.back().branchNullable;
            groups.back().branchNullable = true;
            ++i;
        }
        else
        {
            // '^' and '$' match no character and take no quantifier (std::regex judges one after them).
            if (c != u'^' && c != u'$')
                pending = Atom{false, 0};
            ++i;
        }
    }
    return QuantifierFault::kNone;
}

// std::regex reads a back-reference's number and a brace's counts into a long without a bound, so
// "\\22222222222222222222" overflows it. Nine digits hold more than any count or group number a
// pattern of this size can mean.
constexpr size_t kMaxNumberDigits = 9;

bool HasNumberTooLong(std::u16string_view pattern)
{
    const auto isDigit = [&pattern](size_t at) {
        return at < pattern.size() && pattern[at] >= u'0' && pattern[at] <= u'9';
    };
    const auto digitsFrom = [&](size_t at) {
        size_t end = at;
        while (isDigit(end))
            ++end;
        return end - at;
    };
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] == u'\\')
        {
            if (digitsFrom(i + 1) > kMaxNumberDigits)
                return true;
            ++i;
        }
        else if (pattern[i] == u'{')
        {
            const size_t low = digitsFrom(i + 1);
            const size_t comma = i + 1 + low;
            if (low > kMaxNumberDigits || (comma < pattern.size() && pattern[comma] == u',' &&
                                           digitsFrom(comma + 1) > kMaxNumberDigits))
                return true;
        }
    }
    return false;
}
} // namespace RegexDetail

void Regex::Ctor(ScriptRuntime::Ref<String> pattern)
{
    Object::Ctor();
    if (pattern.IsNull())
        ScriptRuntime::ThrowArgumentNull("pattern");
    if (RegexDetail::GroupDepth(pattern->View()) > RegexDetail::kMaxGroupDepth)
        ScriptRuntime::ThrowArgument("Invalid pattern '" + pattern->ToUtf8() + "': groups nested too deeply", "pattern");
    if (RegexDetail::HasNumberTooLong(pattern->View()))
        ScriptRuntime::ThrowArgument("Invalid pattern '" + pattern->ToUtf8() + "': a number of more than 9 digits",
                                     "pattern");
    switch (RegexDetail::FindQuantifierFault(pattern->View()))
    {
    case RegexDetail::QuantifierFault::kStacked:
        ScriptRuntime::ThrowArgument("Invalid pattern '" + pattern->ToUtf8() + "': nested quantifier", "pattern");
    case RegexDetail::QuantifierFault::kNestedRepeat:
        ScriptRuntime::ThrowArgument("Invalid pattern '" + pattern->ToUtf8() +
                                         "': a repeat of a group that can match nothing and repeats, or repeats "
                                         "nested three deep",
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
