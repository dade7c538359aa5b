#pragma once
// System.Text.RegularExpressions.Regex over std::wregex with the ECMAScript grammar (no named groups,
// look-behind or inline options), on the text's code points (a lone surrogate is one). Construction and
// IsMatch only. ArgumentException: a pattern std::regex refuses, a search past the matcher's limits,
// groups nested past 64, and the forms it backtracks over for exponential time: a quantified quantifier
// ("a**", as the class library says), a repeat of a group that can match nothing and repeats ("(a*)*")
// and repeats three deep ("((a+)+)+"). Null arguments: ArgumentNullException. A repeated group of
// alternatives that match alike is still exponential in the text, so callers search short texts (a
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
