#include "SampleGame/Scripts/BuildScript.h"

#include "Runtime/LogSink/Format.h"
#include "StandIns/UIKit/ScriptFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace BuildScriptCpp
{
using Words = dynamic_array<std::string_view>;

bool ParseCount(std::string_view word, int32_t minimum, int32_t& value)
{
    const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size() && value >= minimum &&
           value <= kMaxBuildScriptCount;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number's exact value as its significant digits times a power of ten: [-]digits[.digits]
// [(e|E)[+|-]digits] with a digit before the exponent, the forms std::from_chars reads less its
// infinities and NaNs. False when the word is no such number.
struct Decimal
{
    bool negative = false;
    std::string digits; // without leading or trailing zeros; empty for 0
    int64_t exponent = 0;
};

bool ReadDecimal(std::string_view word, Decimal& number)
{
    // Exponents beyond this say the same as any larger one here: the value is 0 or far out of range.
    constexpr int64_t kExponentCap = int64_t{1} << 40;
    size_t i = 0;
    number.negative = i < word.size() && word[i] == '-';
    if (number.negative)
        ++i;
    size_t mantissaDigits = 0;
    for (; i < word.size() && IsDigit(word[i]); ++i, ++mantissaDigits)
        number.digits += word[i];
    if (i < word.size() && word[i] == '.')
        for (++i; i < word.size() && IsDigit(word[i]); ++i, ++mantissaDigits, --number.exponent)
            number.digits += word[i];
    if (mantissaDigits == 0)
        return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E'))
    {
        ++i;
        const bool negativeExponent = i < word.size() && word[i] == '-';
        if (i < word.size() && (word[i] == '-' || word[i] == '+'))
            ++i;
        int64_t exponent = 0;
        size_t exponentDigits = 0;
        for (; i < word.size() && IsDigit(word[i]); ++i, ++exponentDigits)
            exponent = std::min(exponent * 10 + (word[i] - '0'), kExponentCap);
        if (exponentDigits == 0)
            return false;
        number.exponent += negativeExponent ? -exponent : exponent;
    }
    if (i != word.size())
        return false;
    const size_t first = number.digits.find_first_not_of('0');
    number.digits.erase(0, first == std::string::npos ? number.digits.size() : first);
    while (!number.digits.empty() && number.digits.back() == '0')
    {
        number.digits.pop_back();
        ++number.exponent;
    }
    return true;
}

// Null when the word is a grid coordinate, with its value; else the problem. Judged on the digits as
// written, so no rounding brings a value onto the grid (2.00000000000000001) or within range
// (10000.0000000000001).
core::string ParseCoordinate(std::string_view word, float& value)
{
    const auto quoted = [word](const char* problem) {
        return Format("\"%.*s\" %s", static_cast<int>(word.size()), word.data(), problem);
    };
    Decimal number;
    if (!ReadDecimal(word, number))
        return quoted("is no number");
    const auto plain = [word](const char* problem) {
        return Format("%.*s %s", static_cast<int>(word.size()), word.data(), problem);
    };
    // The digits left of the point: the maximum of 10000 has 5.
    const int64_t integerDigits = static_cast<int64_t>(number.digits.size()) + number.exponent;
    int32_t halves = 0;
    if (!number.digits.empty())
    {
        if (integerDigits > 5)
            return plain("is beyond 10000");
        int64_t integerPart = 0;
        for (int64_t i = 0; i < integerDigits; ++i)
            integerPart = integerPart * 10 + (i < static_cast<int64_t>(number.digits.size()) ? number.digits[i] - '0' : 0);
        const bool hasFraction = number.exponent < 0;
        if (integerPart > 10000 || (integerPart == 10000 && hasFraction))
            return plain("is beyond 10000");
        // Without trailing zeros a fraction ends in a digit other than 0: it is a half only as one digit, 5.
        if (hasFraction && (number.exponent != -1 || number.digits.back() != '5'))
            return plain("is off the grid");
        halves = static_cast<int32_t>(integerPart * 2 + (hasFraction ? 1 : 0));
    }
    value = static_cast<float>(halves) * 0.5f;
    if (number.negative)
        value = -value; // "-0" stays the negative zero it writes
    return core::string();
}

// A word with a comma is a grid point, any other a joint's name. Empty when it reads; else the problem.
core::string ParseEnd(std::string_view word, BuildStepEnd& end)
{
    const size_t comma = word.find(',');
    if (comma == std::string_view::npos)
    {
        end.name.assign(word.data(), word.size());
        return core::string();
    }
    core::string problem = ParseCoordinate(word.substr(0, comma), end.x);
    if (problem.empty())
        problem = ParseCoordinate(word.substr(comma + 1), end.y);
    if (problem.empty())
        return problem;
    return "a point is \"x,y\" in model units, each a multiple of 0.5 within 10000 of 0: " + problem;
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : ", ") + word;
    return joined;
}

// Empty when the words after "console" name one of the methods with an argument a parameter; else the
// problem.
core::string ParseConsole(const Words& words, const std::vector<BuildScriptConsoleMethod>& methods, BuildStep& step)
{
    if (words.size() < 2)
        return "console takes a method of the run driver and its arguments: console <method> [<argument>...]";
    step.kind = BuildStepKind::Console;
    step.method.assign(words[1].data(), words[1].size());
    const auto marked = std::find_if(methods.begin(), methods.end(),
                                     [&](const BuildScriptConsoleMethod& method) { return method.name == step.method; });
    if (marked == methods.end())
    {
        std::vector<std::string> names;
        for (const BuildScriptConsoleMethod& method : methods)
            names.push_back(method.name);
        return Format("\"%s\" is no method the run driver marks for the console (%s)", step.method.c_str(),
                      names.empty() ? "it marks none" : ("its methods: " + Joined(names)).c_str());
    }
    for (size_t i = 2; i < words.size(); ++i)
        step.arguments.emplace_back(words[i].data(), words[i].size());
    const size_t expected = marked->parameters.size();
    if (step.arguments.size() != expected)
        return Format("console %s takes %zu argument%s%s, not %zu", step.method.c_str(), expected, expected == 1 ? "" : "s",
                      expected == 0 ? "" : (" (" + Joined(marked->parameters) + ")").c_str(), step.arguments.size());
    return core::string();
}

// Empty when the line's words make a step (or are none); else the problem.
core::string ParseLine(const Words& words, const std::vector<BuildScriptConsoleMethod>& consoleMethods, BuildStep& step,
                       bool& isStep)
{
    isStep = !words.empty();
    if (!isStep)
        return core::string();
    const std::string_view command = words[0];
    const size_t arguments = words.size() - 1;
    if (command == "drag")
    {
        if (arguments != 2)
            return "drag takes a start and an end: drag <from> <to>";
        step.kind = BuildStepKind::Drag;
        core::string problem = ParseEnd(words[1], step.from);
        if (problem.empty())
            problem = ParseEnd(words[2], step.to);
        return problem;
    }
    if (command == "wait")
    {
        step.kind = BuildStepKind::Wait;
        if (arguments != 1 || !ParseCount(words[1], 0, step.count))
            return Format("wait takes a frame count from 0 to %d: wait <frames>", kMaxBuildScriptCount);
        return core::string();
    }
    if (command == "start")
    {
        step.kind = BuildStepKind::Start;
        step.count = kDefaultStartSteps;
        if (arguments > 1 || (arguments == 1 && !ParseCount(words[1], 1, step.count)))
            return Format("start takes at most a step count from 1 to %d: start [<steps>]", kMaxBuildScriptCount);
        return core::string();
    }
    if (command == "click" || command == "tap")
    {
        const bool tap = command == "tap";
        if (arguments == 0)
            return tap ? "tap takes an object's path: tap <object path>" : "click takes an object's path: click <object path>";
        step.kind = tap ? BuildStepKind::Tap : BuildStepKind::Click;
        for (size_t i = 1; i < words.size(); ++i)
        {
            if (i > 1)
                step.path += ' ';
            step.path.append(words[i].data(), words[i].size());
        }
        return core::string();
    }
    if (command == "console")
        return ParseConsole(words, consoleMethods, step);
    return Format("unknown command \"%.*s\" (click, tap, drag, wait, console or start)", static_cast<int>(command.size()),
                  command.data());
}
} // namespace BuildScriptCpp

bool ParseBuildScript(const char* text, size_t size, const char* sourceName, std::vector<BuildStep>& out,
                      const std::vector<BuildScriptConsoleMethod>& consoleMethods)
{
    using namespace BuildScriptCpp;
    std::vector<BuildStep> steps;
    ScriptLineReader reader(text, size, sourceName, "build script");
    while (reader.NextLine())
    {
        if (reader.GetLine().find('\0') != std::string_view::npos)
            return reader.Refuse("the line holds a NUL byte");
        BuildStep step;
        step.line = reader.GetLineNumber();
        bool isStep = false;
        const core::string problem = ParseLine(reader.GetWords(), consoleMethods, step, isStep);
        if (!problem.empty())
            return reader.Refuse(problem.c_str());
        if (!isStep)
            continue;
        if (!steps.empty() && steps.back().kind == BuildStepKind::Start)
            return reader.Refuse("nothing may follow start: the run ends the script");
        steps.push_back(std::move(step));
    }
    out = std::move(steps);
    return true;
}

bool LoadBuildScript(const char* path, std::vector<BuildStep>& out, const std::vector<BuildScriptConsoleMethod>& consoleMethods)
{
    core::string text(kMemTempAlloc);
    return ReadScriptFile(path, "build script", text) &&
           ParseBuildScript(text.data(), text.size(), path, out, consoleMethods);
}
