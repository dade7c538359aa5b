// The build script's reader: the five commands with their arguments and defaults, grid points and
// joint names, comments and blank lines; every line that does not read refuses the whole script with
// the file, the line and the reason, a console line among them when it names a method the driver does
// not mark or gives it a wrong count of arguments.
#include "Runtime/LogSink/LogCapture.h"
#include "SampleGame/Scripts/BuildScript.h"
#include "SampleGame/Scripts/RunDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace BuildScriptTestsLocal
{
// What the run driver marks, as the reader is told of it: one method of one parameter, one of none.
const std::vector<BuildScriptConsoleMethod> kConsoleMethods = {{"JointPosition", {"name"}}, {"Reset", {}}};

// Reads a script without naming any console methods, so a console line is refused here. A verdict
// other than expectRead is reported with the script's text but does not stop the test, so callers
// that index the result check its size first where a miss is likely.
std::vector<BuildStep> Parse(const char* text, bool expectRead = true)
{
    std::vector<BuildStep> steps;
    // strlen stops at the first NUL, so a script holding one has to go to ParseBuildScript
    // directly with its full length.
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
    // Fatal, because the checks below index up to steps[4].
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].kind, BuildStepKind::Drag);
    EXPECT_EQ(steps[0].line, 2);
    EXPECT_EQ(steps[0].from.name, "left-anchor");
    // An empty name marks an end given as a point, whose place is then in x and y.
    EXPECT_TRUE(steps[0].to.name.empty());
    EXPECT_EQ(steps[0].to.x, 2.0f);
    EXPECT_EQ(steps[0].to.y, 0.0f);
    EXPECT_EQ(steps[1].line, 4);
    EXPECT_TRUE(steps[1].from.name.empty());
    // A negative half step and the largest coordinate still in range.
    EXPECT_EQ(steps[1].to.x, -1.5f);
    EXPECT_EQ(steps[1].to.y, 10000.0f);
    EXPECT_EQ(steps[2].kind, BuildStepKind::Wait);
    // Both limits of a wait, 0 and 1000000 frames, have to read.
    EXPECT_EQ(steps[2].count, 0);
    EXPECT_EQ(steps[3].count, 1000000);
    EXPECT_EQ(steps[4].kind, BuildStepKind::Start);
    EXPECT_EQ(steps[4].count, kDefaultStartSteps) << "1500 steps when none is given";
    // 1 is the smallest count that start takes; 0 is among the refused lines further down.
    EXPECT_EQ(Parse("start 1\n")[0].count, 1);
    // A script without steps is still a valid one: Parse expects success here, and the list is
    // simply empty.
    EXPECT_TRUE(Parse("").empty());
    EXPECT_TRUE(Parse("# nothing but a comment").empty());
}

// A click's path is the rest of its line: its words joined by single blanks, a comment left out.
TEST(BuildScript, ReadsAClickWithItsObjectsPath)
{
    using namespace BuildScriptTestsLocal;
    // Clicks and taps may stand before and after a drag, and a path may hold blanks without
    // quotes, since nothing but a comment can follow it on the line.
    const std::vector<BuildStep> steps = Parse("click Level List/Headers/sample/Levels/sample/Toggle\n"
                                               "click\tStart   Button  # the menu's\n"
                                               "drag a b\n"
                                               "click /Pause\n"
                                               "tap  Level Scene/Buttons/While Building/Undo  # by its place\n"
                                               "start\n");
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].kind, BuildStepKind::Click);
    EXPECT_EQ(steps[0].line, 1);
    EXPECT_EQ(steps[0].path, "Level List/Headers/sample/Levels/sample/Toggle");
    // The tab after the command, the three blanks inside the path and the two before the comment
    // all have to go, leaving one blank between the words.
    EXPECT_EQ(steps[1].path, "Start Button");
    EXPECT_EQ(steps[2].kind, BuildStepKind::Drag);
    EXPECT_EQ(steps[3].kind, BuildStepKind::Click);
    // The leading slash belongs to the path and is kept.
    EXPECT_EQ(steps[3].path, "/Pause");
    EXPECT_EQ(steps[4].kind, BuildStepKind::Tap);
    EXPECT_EQ(steps[4].path, "Level Scene/Buttons/While Building/Undo");
}

// The steps the menu scene's driver plays: the leading clicks, taps and waits up to the last click of them;
// the level scene's driver goes on after them.
TEST(BuildScript, TheMenuPartIsTheLeadingClicksAndWaitsUpToTheLastClick)
{
    using namespace BuildScriptTestsLocal;
    struct Case
    {
        // The count is also the index of the first step left to the level scene's driver.
        const char* text;
        size_t menuSteps;
    };
    // Waits and taps count only when a click follows them within the leading part. In the second
    // case the wait 2 after click b is left out, giving 4; in the fifth, tap c comes after the
    // last click, giving 3. A drag ends the part for good, so in the third case the later click b
    // does not count. Without a leading click the answer is 0, even after a wait.
    const Case cases[] = {
        {"click a\nclick b\ndrag c d\nstart\n", 2},
        {"wait 3\nclick a\nwait 5\nclick b\nwait 2\ndrag c d\n", 4},
        {"click a\ndrag c d\nclick b\n", 1},
        {"drag c d\nclick a\n", 0},
        {"tap a\nwait 1\nclick b\ntap c\ndrag d e\n", 3},
        {"click a\nclick b\ntap c\n", 2},
        {"wait 2\nstart\n", 0},
        {"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SampleGame::RunDriver::MenuStepCount(Parse(c.text)), c.menuSteps);
    }
}

// A coordinate is read exactly as its digits say, in every form of a decimal number (a point, an
// exponent, leading and trailing zeros), so a value on the grid reads whatever its form.
TEST(BuildScript, ReadsEveryFormOfAGridValueToThatValue)
{
    using namespace BuildScriptTestsLocal;
    struct Case
    {
        const char* word;
        float value;
    };
    // The expected values are multiples of 0.5 within 10000, which a float holds exactly. Zero
    // stays zero under a huge exponent, and 250000e-2 is 2500. The last word has 42 zeros between
    // the point and its 25, which e43 brings back to 2.5, so neither many digits nor a large
    // exponent may be refused by itself.
    const Case cases[] = {{"2", 2.0f},         {"2.000", 2.0f},     {"0002.5", 2.5f},  {".5", 0.5f},
                          {"5.", 5.0f},        {"5e-1", 0.5f},      {"0.05e1", 0.5f},  {"1e4", 10000.0f},
                          {"1E+4", 10000.0f},  {"10000.000", 10000.0f}, {"9999.5", 9999.5f}, {"-9999.5", -9999.5f},
                          {"-10000", -10000.0f}, {"0", 0.0f},       {"0e999999999999999999", 0.0f},
                          {"250000e-2", 2500.0f}, {"0.00000000000000000000000000000000000000000025e43", 2.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        // The word is used for both coordinates, so the text before the comma and after it is read
        // in the same forms.
        const std::string text = std::string("drag a ") + c.word + "," + c.word + "\n";
        const std::vector<BuildStep> steps = Parse(text.c_str());
        ASSERT_EQ(steps.size(), 1u);
        // An exact comparison on purpose: a result that is merely close would be off the grid.
        EXPECT_EQ(steps[0].to.x, c.value);
        EXPECT_EQ(steps[0].to.y, c.value);
    }
    const std::vector<BuildStep> negativeZero = Parse("drag a -0,0\n");
    ASSERT_EQ(negativeZero.size(), 1u);
    // -0 and 0 compare equal, so only the sign bit can show that the minus was kept.
    EXPECT_TRUE(std::signbit(negativeZero[0].to.x)) << "as the number it writes";
}

// Each refused script is checked for a false return, untouched steps in the caller's vector, and
// two things in the log: the place with its reason, and the note that the script is not used.
TEST(BuildScript, RefusesTheWholeScriptNamingFileLineAndReasonWhenALineDoesNotRead)
{
    using namespace BuildScriptTestsLocal;
    using namespace std::string_literals;
    struct Case
    {
        // A std::string, because one case holds a NUL byte in its middle; the s suffix on that
        // literal keeps the text behind it.
        std::string text;
        const char* reason; // after "bridge.txt:"
    };
    // Reasons are matched as part of a log entry, so many cases give only the start of the
    // message. Commands and method names are case-sensitive, hence DRAG and jointposition. The
    // long decimals are chosen so that a double would hide the error: 2.00000000000000001 rounds
    // to 2, 10000.0000000000001 rounds to 10000 and 1e-400 becomes 0. Where a good line comes
    // before the bad one, the number expected is that of the bad line.
    const Case cases[] = {
        {"jump a b\n", "1: unknown command \"jump\" (click, tap, drag, wait, console or start)"},
        {"wait 1\nclick\n", "2: click takes an object's path: click <object path>"},
        {"click   # a comment only\n", "1: click takes an object's path"},
        {"tap\n", "1: tap takes an object's path: tap <object path>"},
        {"wait 2\nDRAG a b\n", "2: unknown command \"DRAG\""},
        {"drag left-anchor\n", "1: drag takes a start and an end"},
        {"drag a b c\n", "1: drag takes a start and an end"},
        {"drag a 1.25,0\n", "1: a point is \"x,y\" in model units, each a multiple of 0.5"},
        {"drag 1, b\n", "1: a point is"},
        {"drag ,1 b\n", "1: a point is"},
        {"drag 10000.5,0 b\n", "1: a point is"},
        {"drag nan,0 b\n", "1: a point is"},
        {"drag 1,2,3 b\n", "1: a point is"},
        // Judged on the digits as written: no rounding brings a value onto the grid or within range.
        {"drag 2.00000000000000001,0 b\n", "1: a point is \"x,y\" in model units, each a multiple of 0.5 within 10000 of 0: "
                                          "2.00000000000000001 is off the grid"},
        {"drag 0,0.50000000000000000001 b\n", "1: a point is \"x,y\" in model units, each a multiple of 0.5 within 10000 of 0: "
                                             "0.50000000000000000001 is off the grid"},
        {"drag 0,1e-400 b\n", "1: a point is \"x,y\" in model units, each a multiple of 0.5 within 10000 of 0: 1e-400 is off the grid"},
        {"drag 10000.0000000000001,0 b\n", "1: a point is \"x,y\" in model units, each a multiple of 0.5 within 10000 of 0: "
                                          "10000.0000000000001 is beyond 10000"},
        {"drag a -10000.0000000000001,0\n", "1: a point is \"x,y\" in model units, each a multiple of 0.5 within 10000 of 0: "
                                           "-10000.0000000000001 is beyond 10000"},
        {"drag a 0,1e99999999999999999999\n", "1: a point is \"x,y\" in model units, each a multiple of 0.5 within 10000 of 0: "
                                             "1e99999999999999999999 is beyond 10000"},
        {"drag a 1e,0\n", "1: a point is \"x,y\" in model units, each a multiple of 0.5 within 10000 of 0: \"1e\" is no number"},
        {"drag a +1,0\n", "1: a point is \"x,y\" in model units, each a multiple of 0.5 within 10000 of 0: \"+1\" is no number"},
        {"drag a inf,0\n", "1: a point is \"x,y\" in model units, each a multiple of 0.5 within 10000 of 0: \"inf\" is no number"},
        {"wait\n", "1: wait takes a frame count from 0 to 1000000"},
        {"wait -1\n", "1: wait takes a frame count"},
        {"wait 1000001\n", "1: wait takes a frame count"},
        {"wait 2x\n", "1: wait takes a frame count"},
        {"start 0\n", "1: start takes at most a step count from 1 to 1000000"},
        {"start 10 20\n", "1: start takes at most a step count"},
        {"start\nwait 1\n", "2: nothing may follow start"},
        {"start\nstart\n", "2: nothing may follow start"},
        {"wait 1\n\0wait 2\n"s, "2: the line holds a NUL byte"},
        // A console line names a method the driver marks, with one argument a parameter.
        {"wait 1\nconsole\n", "2: console takes a method of the run driver and its arguments: console <method> [<argument>...]"},
        {"console Update\n", "1: \"Update\" is no method the run driver marks for the console (its methods: JointPosition, Reset)"},
        {"console jointposition left-anchor\n", "1: \"jointposition\" is no method the run driver marks"},
        {"console JointPosition\n", "1: console JointPosition takes 1 argument (name), not 0"},
        {"console JointPosition a b\n", "1: console JointPosition takes 1 argument (name), not 2"},
        {"console Reset now\n", "1: console Reset takes 0 arguments, not 1"},
        {"console Reset\nstart\nconsole Reset\n", "3: nothing may follow start"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new capture for each case, so that a message from an earlier script cannot satisfy
        // this one.
        LogCapture log;
        // Starts with one step, so that clearing the vector or adding the good lines read before
        // the bad one would show as a size other than 1.
        std::vector<BuildStep> steps = {BuildStep()};
        // Passes the stored size instead of using Parse, which would cut the text at a NUL and
        // knows no console methods.
        EXPECT_FALSE(ParseBuildScript(c.text.data(), c.text.size(), "bridge.txt", steps, kConsoleMethods));
        EXPECT_EQ(steps.size(), 1u) << "a refused script leaves the caller's steps as they were";
        EXPECT_TRUE(log.HasEntryContaining((std::string("bridge.txt:") + c.reason).c_str())) << log.GetConsoleText().c_str();
        EXPECT_TRUE(log.HasEntryContaining("the build script is not used"));
    }
    LogCapture log;
    std::vector<BuildStep> steps;
    // 14 is the length of the line: 13 characters and the newline. With the method list left out,
    // even Reset, which the cases above know, is refused, and the message says that there are
    // none.
    EXPECT_FALSE(ParseBuildScript("console Reset\n", 14, "bridge.txt", steps));
    EXPECT_TRUE(log.HasEntryContaining("bridge.txt:1: \"Reset\" is no method the run driver marks for the console (it marks none)"))
        << log.GetConsoleText().c_str();
}

TEST(BuildScript, ReadsAConsoleLineWithItsMethodAndOneArgumentAParameter)
{
    using namespace BuildScriptTestsLocal;
    const char* text = "drag left-anchor 2,0\n"
                       "console JointPosition left-anchor   # where the anchor is\n"
                       "console\tReset\n"
                       "start\n";
    std::vector<BuildStep> steps;
    // Parse gives no console methods, so scripts with console lines are read by a direct call.
    ASSERT_TRUE(ParseBuildScript(text, strlen(text), "bridge.txt", steps, kConsoleMethods));
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[1].kind, BuildStepKind::Console);
    EXPECT_EQ(steps[1].line, 2);
    EXPECT_EQ(steps[1].method, "JointPosition");
    // The comment is cut off before the arguments are counted; its words would otherwise break the
    // rule of one argument for JointPosition.
    EXPECT_EQ(steps[1].arguments, std::vector<std::string>{"left-anchor"});
    EXPECT_EQ(steps[2].kind, BuildStepKind::Console);
    EXPECT_EQ(steps[2].method, "Reset");
    EXPECT_TRUE(steps[2].arguments.empty());
    // A console line ends the menu's part: the console is the level scene's.
    std::vector<BuildStep> menu;
    // The console line stops the count after click a, so click b is not part of the menu's steps
    // although it is a click.
    const char* menuText = "click a\nconsole Reset\nclick b\n";
    ASSERT_TRUE(ParseBuildScript(menuText, strlen(menuText), "bridge.txt", menu, kConsoleMethods));
    EXPECT_EQ(SampleGame::RunDriver::MenuStepCount(menu), 1u);
}

// A file that does not open fails before any line is read, so the message names the path without a
// line number.
TEST(BuildScript, NamesTheFileWhenItCannotBeOpened)
{
    LogCapture log;
    std::vector<BuildStep> steps;
    EXPECT_FALSE(LoadBuildScript("/nonexistent/bridge.txt", steps));
    EXPECT_TRUE(log.HasEntryContaining("Could not open the build script '/nonexistent/bridge.txt'"));
}
