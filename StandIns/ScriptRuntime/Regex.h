#pragma once
// System.Text.RegularExpressions.Regex over std::wregex with the ECMAScript grammar (the class library's
// own grammar is larger: named groups, look-behind and inline options are not understood), on the
// text's code points (an unpaired surrogate stays one code point). Only construction and IsMatch; no
// options or time-out. A pattern std::regex does not accept raises ArgumentException, and so does a
// search that passes the matcher's own limits, groups nested deeper than 64, a quantifier on a
// quantifier ("a**", as the class library refuses), a repeat of a group that can match nothing and
// repeats ("(a*)*") or repeats nested three deep ("((a+)+)+"), which the class library takes; a null
// pattern or input raises ArgumentNullException. The matcher
// backtracks and recurses along the input, with no time-out: a repeated group of alternatives that
// match alike still takes time exponential in the input's length, so callers search short texts (a
// character, a name). Immutable once made, as the class library's instances are.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <regex>

namespace System
{
class String;
}

namespace System::Text::RegularExpressions
{
class Regex final : public Object
{
    SCRIPT_CLASS(Regex, Object)

public:
    void Ctor(ScriptRuntime::Ref<String> pattern);

    // Whether the pattern matches anywhere in the input.
    bool IsMatch(ScriptRuntime::Ref<String> input);
    static bool IsMatch(ScriptRuntime::Ref<String> input, ScriptRuntime::Ref<String> pattern);
    ScriptRuntime::Ref<String> ToString() override { return m_Pattern; }

private:
    ScriptRuntime::Ref<String> m_Pattern;
    std::wregex m_Compiled;
};
} // namespace System::Text::RegularExpressions
