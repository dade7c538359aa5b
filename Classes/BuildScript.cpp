/*
 * Turns a script's text into a list of steps, or refuses all of it at the first line that does not
 * read. LoadBuildScript passes the file's text to ParseBuildScript, which cuts it into lines;
 * Split cuts a line into words, and ParseLine makes a step of them. A problem travels back as
 * text, empty or null meaning none, until Refuse logs it with its line number. The words are views
 * into the caller's text, while a step copies the names it keeps.
 */
#include "Classes/BuildScript.h"

#include "Runtime/Logging/Sink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "StandIns/UIKit/ScriptFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace BuildScriptCpp
{
using Words = std::vector<std::string_view>;

bool IsSpace(char c)
{
    // The carriage return counts as space, so a file with CRLF line ends, which is cut at the line
    // feed, gives the same words.
    return c == ' ' || c == '\t' || c == '\r';
}

// The line's words before its comment.
Words Split(std::string_view line)
{
    // A '#' cuts the line wherever it stands, even inside a word: "wait 10#x" gives "wait" and
    // "10".
    const size_t hash = line.find('#');
    if (hash != std::string_view::npos)
        line = line.substr(0, hash);
    Words words;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !IsSpace(line[i]))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The number has to fill the word: from_chars stops at the first character it cannot use, so "12a"
// leaves its end pointer short and is refused. A number too large for int32_t comes back as an
// error. value may be written even when the result is false, as for "-1" with a minimum of 0.
bool ParseCount(std::string_view word, int32_t minimum, int32_t& value)
{
    const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size() && value >= minimum &&
           value <= kMaxBuildScriptCount;
}

bool ParseCoordinate(std::string_view word, float& value)
{
    double number = 0.0;
    const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), number);
    // from_chars also reads "inf" and "nan"; NaN would pass the range test alone, since every
    // ordered comparison with it is false.
    if (result.ec != std::errc() || result.ptr != word.data() + word.size() || !std::isfinite(number) ||
        std::fabs(number) > kMaxBuildScriptCoordinate)
        return false;
    // On the grid: a whole number of half units.
    const double halves = number * 2.0;
    // 1.5 doubles to 3 and passes; 1.3 doubles to 2.6 and is refused. Within the range, multiples
    // of 0.5 fit a float exactly, so the narrowing below loses nothing.
    if (halves != std::floor(halves))
        return false;
    value = static_cast<float>(number);
    return true;
}

// A word with a comma is a grid point, any other a joint's name. Null when it reads; else the problem.
const char* ParseEnd(std::string_view word, BuildStepEnd& end)
{
    const size_t comma = word.find(',');
    if (comma == std::string_view::npos)
    {
        end.name.assign(word.data(), word.size());
        return nullptr;
    }
    // The first comma divides the word, so "1,2,3" leaves "2,3" for y, which does not read as one
    // number. An empty half, as in "2,", is refused too.
    if (!ParseCoordinate(word.substr(0, comma), end.x) || !ParseCoordinate(word.substr(comma + 1), end.y))
        return "a point is \"x,y\" in model units, each a multiple of 0.5 within 10000 of 0";
    return nullptr;
}

bool Refuse(const char* sourceName, int32_t line, const core::string& problem)
{
    ErrorString(Format("%s:%d: %s; the build script is not used", sourceName, line, problem.c_str()).c_str());
    return false;
}

// Empty when the line's words make a step (or are none); else the problem.
core::string ParseLine(const Words& words, BuildStep& step, bool& isStep)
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
        if (const char* problem = ParseEnd(words[1], step.from))
            return problem;
        if (const char* problem = ParseEnd(words[2], step.to))
            return problem;
        return core::string();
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
        // The default goes in first, and ParseCount replaces it only when an argument is given.
        step.count = kDefaultStartSteps;
        if (arguments > 1 || (arguments == 1 && !ParseCount(words[1], 1, step.count)))
            return Format("start takes at most a step count from 1 to %d: start [<steps>]", kMaxBuildScriptCount);
        return core::string();
    }
    // The command is a view with no terminator of its own, so the format takes its length.
    return Format("unknown command \"%.*s\" (drag, wait or start)", static_cast<int>(command.size()), command.data());
}
} // namespace BuildScriptCpp

bool ParseBuildScript(const char* text, size_t size, const char* sourceName, std::vector<BuildStep>& out)
{
    using namespace BuildScriptCpp;
    std::vector<BuildStep> steps;
    const std::string_view all(text, size);
    int32_t line = 0;
    for (size_t at = 0; at < all.size();)
    {
        const size_t end = all.find('\n', at);
        const std::string_view lineText = all.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // The next search begins past the line feed. One at the very end of the text therefore
        // adds no further line, and an empty text succeeds with no steps.
        at = end == std::string_view::npos ? all.size() : end + 1;
        ++line;
        if (lineText.find('\0') != std::string_view::npos)
            return Refuse(sourceName, line, "the line holds a NUL byte");
        BuildStep step;
        step.line = line;
        bool isStep = false;
        const core::string problem = ParseLine(Split(lineText), step, isStep);
        if (!problem.empty())
            return Refuse(sourceName, line, problem);
        if (!isStep)
            continue;
        // Blank and comment lines have already been skipped, so they may still come after start.
        if (!steps.empty() && steps.back().kind == BuildStepKind::Start)
            return Refuse(sourceName, line, "nothing may follow start: the run ends the script");
        steps.push_back(std::move(step));
    }
    // out changes only here, once every line has read; a refused script leaves the caller's steps
    // as they were.
    out = std::move(steps);
    return true;
}

bool LoadBuildScript(const char* path, std::vector<BuildStep>& out)
{
    core::string text(kMemTempAlloc);
    return ReadScriptFile(path, "build script", text) && ParseBuildScript(text.data(), text.size(), path, out);
}
