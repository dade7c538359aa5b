// Build scripts as the run driver reads them (the player's -buildscript option). Whatever the text,
// parsing never reads out of bounds, and an accepted script holds only steps in their ranges: drags
// whose ends are joint names (no comma, blank or comment sign) or grid points (multiples of 0.5
// within 10000 of the origin), waits of 0 to 1000000 frames, at most one start (1 to 1000000 steps)
// and only as the last step, clicks and taps naming a path (no blank at either end, no run of blanks,
// no tab, line end, comment sign or NUL), console lines naming a method the caller marks with one word a
// parameter, on lines that rise down the file; a refused script changes nothing the caller holds.
//
// Input: the script's text.
#include "Tests/Fuzz/FuzzSupport.h"

#include "SampleGame/Scripts/BuildScript.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace BuildScriptFuzz
{
// Methods of the run driver's kinds: one parameter and none.
const std::vector<BuildScriptConsoleMethod> kConsoleMethods = {{"JointPosition", {"name"}}, {"Reset", {}}};

void CheckWord(const std::string& word)
{
    FUZZ_CHECK(!word.empty());
    FUZZ_CHECK(word.find_first_of(" \t\r\n#") == std::string::npos);
    FUZZ_CHECK(word.find('\0') == std::string::npos);
}

void CheckEnd(const BuildStepEnd& end)
{
    if (!end.name.empty())
    {
        FUZZ_CHECK(end.name.find_first_of(", \t\r\n#") == std::string::npos);
        FUZZ_CHECK(end.name.find('\0') == std::string::npos);
        return;
    }
    for (const float coordinate : {end.x, end.y})
    {
        FUZZ_CHECK(std::isfinite(coordinate) && std::fabs(coordinate) <= kMaxBuildScriptCoordinate);
        FUZZ_CHECK(coordinate * 2.0f == std::floor(coordinate * 2.0f));
    }
}
} // namespace BuildScriptFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace BuildScriptFuzz;
    std::vector<BuildStep> steps(1);
    if (!ParseBuildScript(reinterpret_cast<const char*>(data), size, "fuzz.txt", steps, kConsoleMethods))
    {
        FUZZ_CHECK(steps.size() == 1);
        return 0;
    }
    int32_t previousLine = 0;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const BuildStep& step = steps[i];
        FUZZ_CHECK(step.line > previousLine);
        previousLine = step.line;
        switch (step.kind)
        {
        case BuildStepKind::Drag:
            CheckEnd(step.from);
            CheckEnd(step.to);
            break;
        case BuildStepKind::Wait:
            FUZZ_CHECK(step.count >= 0 && step.count <= kMaxBuildScriptCount);
            break;
        case BuildStepKind::Start:
            FUZZ_CHECK(step.count >= 1 && step.count <= kMaxBuildScriptCount);
            FUZZ_CHECK(i + 1 == steps.size());
            break;
        case BuildStepKind::Click:
        case BuildStepKind::Tap:
            FUZZ_CHECK(!step.path.empty() && step.path.front() != ' ' && step.path.back() != ' ');
            FUZZ_CHECK(step.path.find("  ") == std::string::npos);
            FUZZ_CHECK(step.path.find_first_of("\t\r\n#") == std::string::npos);
            FUZZ_CHECK(step.path.find('\0') == std::string::npos);
            break;
        case BuildStepKind::Console:
        {
            const auto method = std::find_if(kConsoleMethods.begin(), kConsoleMethods.end(),
                                             [&](const BuildScriptConsoleMethod& m) { return m.name == step.method; });
            FUZZ_CHECK(method != kConsoleMethods.end());
            FUZZ_CHECK(step.arguments.size() == method->parameters.size());
            for (const std::string& argument : step.arguments)
                CheckWord(argument);
            break;
        }
        default:
            FUZZ_CHECK(false);
        }
    }
    return 0;
}
