// The build script's reader: the three commands with their arguments and defaults, grid points and
// joint names, comments and blank lines; every line that does not read refuses the whole script with
// the file, the line and the reason.
#include "Classes/BuildScript.h"
#include "Runtime/Logging/Sink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace BuildScriptTestsLocal
{
// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. The length
// comes from strlen, so text holding a NUL byte has to go to ParseBuildScript directly.
std::vector<BuildStep> Parse(const char* text, bool expectRead = true)
{
    std::vector<BuildStep> steps;
    EXPECT_EQ(ParseBuildScript(text, strlen(text), "bridge.txt", steps), expectRead) << text;
    return steps;
}
} // namespace BuildScriptTestsLocal

TEST(BuildScript, ReadsDragsWaitsAndStartWithTheirArgumentsDefaultsAndLines)
{
    using namespace BuildScriptTestsLocal;
    const std::vector<BuildStep> steps = Parse("# a bridge\n"
                                               "drag left-anchor 2,0   # the first road link\n"
                                               "\n"
                                               "  drag\t2,0 -1.5,10000\r\n"
                                               "wait 0\n"
                                               "wait 1000000\n"
                                               "start\n");
    // Fatal, since the indexing below would read past the end of a shorter vector.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].kind, BuildStepKind::Drag);
    EXPECT_EQ(steps[0].line, 2);
    EXPECT_EQ(steps[0].from.name, "left-anchor");
    // An empty name marks an end given as a grid point.
    EXPECT_TRUE(steps[0].to.name.empty());
    EXPECT_EQ(steps[0].to.x, 2.0f);
    EXPECT_EQ(steps[0].to.y, 0.0f);
    EXPECT_EQ(steps[1].line, 4);
    EXPECT_TRUE(steps[1].from.name.empty());
    // Exact comparison is fine: multiples of 0.5 in this range have an exact float value.
    EXPECT_EQ(steps[1].to.x, -1.5f);
    EXPECT_EQ(steps[1].to.y, 10000.0f);
    EXPECT_EQ(steps[2].kind, BuildStepKind::Wait);
    // 0 and 1000000 are the two ends of the accepted range; the refusals below try -1 and 1000001.
    EXPECT_EQ(steps[2].count, 0);
    EXPECT_EQ(steps[3].count, 1000000);
    EXPECT_EQ(steps[4].kind, BuildStepKind::Start);
    EXPECT_EQ(steps[4].count, kDefaultStartSteps) << "1500 steps when none is given";
    EXPECT_EQ(Parse("start 1\n")[0].count, 1);
    // A script without steps is still a script that reads, as Parse expects success by default.
    EXPECT_TRUE(Parse("").empty());
    EXPECT_TRUE(Parse("# nothing but a comment").empty());
}

TEST(BuildScript, RefusesTheWholeScriptNamingFileLineAndReasonWhenALineDoesNotRead)
{
    using namespace BuildScriptTestsLocal;
    using namespace std::string_literals;
    struct Case
    {
        // A std::string keeps its length, so the case with a NUL byte reaches the reader whole.
        std::string text;
        // Looked for as a part of the logged entry, so a case may give just the beginning of its
        // message.
        const char* reason; // after "bridge.txt:"
    };
    // Several cases sit just past a limit: 10000.5 is half a unit beyond the largest coordinate,
    // 1000001 one beyond the largest count, and 1.25 falls between two grid points. DRAG shows
    // that commands are case-sensitive.
    const Case cases[] = {
        {"jump a b\n", "1: unknown command \"jump\" (drag, wait or start)"},
        {"wait 2\nDRAG a b\n", "2: unknown command \"DRAG\""},
        {"drag left-anchor\n", "1: drag takes a start and an end"},
        {"drag a b c\n", "1: drag takes a start and an end"},
        {"drag a 1.25,0\n", "1: a point is \"x,y\" in model units, each a multiple of 0.5"},
        {"drag 1, b\n", "1: a point is"},
        {"drag ,1 b\n", "1: a point is"},
        {"drag 10000.5,0 b\n", "1: a point is"},
        {"drag nan,0 b\n", "1: a point is"},
        {"drag 1,2,3 b\n", "1: a point is"},
        {"wait\n", "1: wait takes a frame count from 0 to 1000000"},
        {"wait -1\n", "1: wait takes a frame count"},
        {"wait 1000001\n", "1: wait takes a frame count"},
        {"wait 2x\n", "1: wait takes a frame count"},
        {"start 0\n", "1: start takes at most a step count from 1 to 1000000"},
        {"start 10 20\n", "1: start takes at most a step count"},
        {"start\nwait 1\n", "2: nothing may follow start"},
        {"start\nstart\n", "2: nothing may follow start"},
        {"wait 1\n\0wait 2\n"s, "2: the line holds a NUL byte"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A fresh capture for each case, so an entry logged for an earlier one cannot satisfy this
        // one.
        LogCapture log;
        // One step put in beforehand: a size of 1 afterwards shows that the reader neither cleared
        // the vector nor added to it.
        std::vector<BuildStep> steps = {BuildStep()};
        EXPECT_FALSE(ParseBuildScript(c.text.data(), c.text.size(), "bridge.txt", steps));
        EXPECT_EQ(steps.size(), 1u) << "a refused script leaves the caller's steps as they were";
        EXPECT_TRUE(log.HasEntryContaining((std::string("bridge.txt:") + c.reason).c_str())) << log.GetConsoleText().c_str();
        EXPECT_TRUE(log.HasEntryContaining("the build script is not used"));
    }
}

TEST(BuildScript, NamesTheFileWhenItCannotBeOpened)
{
    LogCapture log;
    std::vector<BuildStep> steps;
    // No line is read here, so the message has the path but no line number.
    EXPECT_FALSE(LoadBuildScript("/nonexistent/bridge.txt", steps));
    EXPECT_TRUE(log.HasEntryContaining("Could not open the build script '/nonexistent/bridge.txt'"));
}
