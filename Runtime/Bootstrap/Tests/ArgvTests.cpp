/*
 * Checks option matching, value collection, the mode flags and the forced stack-trace kinds by
 * parsing small argument lists and comparing the results with tables. A CommandLineGuard is
 * created before each parse; it saves the process-wide state, feeds the arguments to the parser
 * and restores the state when it goes out of scope. Join and ForcedKinds turn results into short
 * strings, so one table column can hold a whole expected outcome. The table tests create a new
 * guard for each row, which keeps one row's options from leaking into the next.
 */
#include "Runtime/Bootstrap/Argv.h"

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/LogSink/StackTraceLogType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ArgvTestsLocal
{
// The options, the stack-trace tables and the boot configuration are process-wide: each test puts
// back what it found, and leaves no pointer to its own argument array behind.
class CommandLineGuard
{
public:
    CommandLineGuard()
    {
        // Taken before Parse runs, because Parse removes the forced kinds and they could not be
        // recovered afterwards.
        for (int i = 0; i < kLogTypeCount; ++i)
        {
            m_Kinds[i] = GetStackTraceLogType(static_cast<LogType>(i));
            m_Forced[i] = GetForcedStackTraceLogType(static_cast<LogType>(i));
        }
        // A "headless" key left in the global configuration would make IsHeadless true whatever
        // the arguments say.
        GetBootConfig().Clear();
    }
    ~CommandLineGuard()
    {
        // Runs while m_Arguments still exists: members are destroyed after this body, so the
        // parser has let go of the array by then. It also resets the mode flags, as no option is
        // found.
        ParseCommandLineOptions(0, nullptr);
        SetIsBatchmode(false);
        GetBootConfig().Clear();
        for (int i = 0; i < kLogTypeCount; ++i)
        {
            const LogType type = static_cast<LogType>(i);
            // The force is lifted before the ordinary kind is set, because a forced kind wins over
            // SetStackTraceLogType. An earlier force is put back last, so that it wins again.
            ForceStackTraceLogType(type, kStackTraceLogTypeNotForced);
            SetStackTraceLogType(type, m_Kinds[i]);
            if (m_Forced[i] != kStackTraceLogTypeNotForced)
                ForceStackTraceLogType(type, m_Forced[i]);
        }
    }

    // Parses with every stack-trace kind unforced, so the test sees only what the arguments force.
    void Parse(const std::vector<const char*>& arguments)
    {
        // Copied because the parser keeps the pointer it is given, while a braced list passed by a
        // test is gone at the end of that statement.
        m_Arguments = arguments;
        // Parsing only adds forces and never lifts one, so without this a kind forced earlier
        // would show up in ForcedKinds.
        for (int i = 0; i < kLogTypeCount; ++i)
            ForceStackTraceLogType(static_cast<LogType>(i), kStackTraceLogTypeNotForced);
        ParseCommandLineOptions(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }

private:
    std::vector<const char*> m_Arguments; // kept alive while the options point at it
    StackTraceLogType m_Kinds[kLogTypeCount];
    StackTraceLogType m_Forced[kLogTypeCount];
};

std::string Describe(const std::vector<const char*>& arguments)
{
    std::string out;
    for (const char* argument : arguments)
        out += std::string(" '") + argument + "'";
    return out;
}

std::string Join(const dynamic_array<core::string>& values)
{
    // An option's value is never an empty string, so an empty result can only mean that there were
    // no values.
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i > 0 ? "|" : "") + std::string(values[i].c_str());
    return out;
}

// Forced kind of each log type as one digit, '.' when not forced: "2.2..." forces Error and Warning.
std::string ForcedKinds()
{
    std::string out;
    for (int i = 0; i < kLogTypeCount; ++i)
    {
        const StackTraceLogType kind = GetForcedStackTraceLogType(static_cast<LogType>(i));
        // One character per log type, in LogType order. The digit is the enum's number; the tables
        // below expect 0 for None, 1 for ScriptOnly and 2 for Full.
        out += kind == kStackTraceLogTypeNotForced ? '.' : static_cast<char>('0' + static_cast<int>(kind));
    }
    return out;
}

// Both sides of the comparison vary in case, and the near misses (an extra dash, a suffix, a
// prefix of the name, no dash) must all fail, since the text after one dash has to equal the whole
// name.
TEST(Argv, MatchesOnlyWholeArgumentsIgnoringCaseWhenAskedForAnOption)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {{"app", "-batchmode"}, "batchmode", true},
        {{"app", "-BatchMode"}, "batchmode", true},
        {{"app", "-batchmode"}, "BATCHMODE", true},
        {{"app", "--batchmode"}, "batchmode", false},
        {{"app", "-batchmode=1"}, "batchmode", false},
        {{"app", "-batch"}, "batchmode", false},
        {{"app", "batchmode"}, "batchmode", false},
        {{"-batchmode"}, "batchmode", true}, // the program path is examined too
        {{"app", "-"}, "", true},            // a lone dash is the empty-named option
        {{"app", "-x"}, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "arguments:" << Describe(c.arguments)
                                        << " name=" << (c.name ? c.name : "(null)"));
        // Declared inside the loop, so its destructor restores the state before the next row
        // starts.
        CommandLineGuard guard;
        guard.Parse(c.arguments);
        EXPECT_EQ(HasARGV(c.name), c.expected);
    }
}

TEST(Argv, FindsNoOptionWhenNothingWasParsed)
{
    CommandLineGuard guard;
    // Needed because the guard's constructor leaves the options as they are; only its destructor
    // clears them.
    ParseCommandLineOptions(0, nullptr);
    EXPECT_FALSE(HasARGV("batchmode"));
    EXPECT_TRUE(GetValuesForARGV("batchmode").empty());
    EXPECT_TRUE(GetFirstValueForARGV("batchmode").empty());
    EXPECT_FALSE(IsBatchmode());
    EXPECT_FALSE(IsHeadless());
    EXPECT_TRUE(IsInteractiveSession());
    EXPECT_FALSE(IsNullGraphicsRequested());
    EXPECT_FALSE(IsNullAudioRequested());

    const char* arguments[] = {"app", "-batchmode"};
    ParseCommandLineOptions(-1, arguments); // a negative count is no arguments, not a huge one
    EXPECT_FALSE(HasARGV("batchmode"));
}

// The rows show how the flags combine: "-nographics" alone changes none of the three answers, and
// "-headless" alone leaves the session interactive. The last row's near misses must count as
// absent.
TEST(Argv, SetsModeFlagsWhenTheirOptionsArePresent)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool batchmode;
        bool headless;
        bool interactive;
    };
    const Case cases[] = {
        {{"app"}, false, false, true},
        {{"app", "-BATCHMODE"}, true, false, false},
        {{"app", "-nographics", "-batchmode"}, true, true, false}, // headless without "-headless"
        {{"app", "-nographics"}, false, false, true},
        {{"app", "-headless"}, false, true, true},
        {{"app", "-runTests"}, false, false, false},
        {{"app", "-runEditorTests"}, false, false, false},
        {{"app", "-runNativeTests"}, false, false, false},
        {{"app", "-automated"}, false, false, false},
        {{"app", "--batchmode", "-nographics=1"}, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "arguments:" << Describe(c.arguments));
        CommandLineGuard guard;
        guard.Parse(c.arguments);
        EXPECT_EQ(IsBatchmode(), c.batchmode);
        EXPECT_EQ(IsHeadless(), c.headless);
        EXPECT_EQ(IsInteractiveSession(), c.interactive);
    }
}

// "-nographics" is parsed once, yet the headless answer follows each change of batch mode, because
// IsHeadless combines the two when it is called and not during parsing.
TEST(Argv, ReplacesTheBatchModeFlagWhenThePlatformSetsIt)
{
    CommandLineGuard guard;
    guard.Parse({"app", "-nographics"});
    EXPECT_FALSE(IsHeadless());
    SetIsBatchmode(true);
    EXPECT_TRUE(IsBatchmode());
    EXPECT_TRUE(IsHeadless()); // batch mode and no graphics
    EXPECT_FALSE(IsInteractiveSession());
    SetIsBatchmode(false);
    EXPECT_FALSE(IsBatchmode());
    EXPECT_TRUE(IsInteractiveSession());
}

TEST(Argv, IsHeadlessWhenTheBootConfigurationHasTheKey)
{
    CommandLineGuard guard;
    guard.Parse({"app"});
    EXPECT_FALSE(IsHeadless());
    // Setting the key after Parse is enough, as the configuration is consulted on each call. The
    // capital H also relies on key names ignoring case.
    GetBootConfig().InitFromText(nullptr, 0, "Headless=0\n"); // presence counts, not the value
    EXPECT_TRUE(IsHeadless());
}

// In the first row "-opt" is at index 1; "a", "-5", "-" and "b" pass as values, "-x" stops the
// scan, and "c" is never reached, which joins to "a|-5|-|b".
TEST(Argv, ReturnsValuesUpToTheNextOptionWhenAskedForValues)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {{"app", "-opt", "a", "-5", "-", "b", "-x", "c"}, "a|-5|-|b"},
        {{"app", "-OPT", "1", "-opt", "2"}, "1"},      // only the first occurrence counts
        {{"app", "-opt", "a", "", "b"}, "a"},          // an empty argument ends the values
        {{"app", "-opt", "a", "-\xC3\xA9", "b"}, "a"}, // so does a dash before a non-ASCII byte
        {{"app", "-opt", "a", "--", "b"}, "a"},
        {{"app", "-opt"}, ""},
        {{"app", "-opt", "-x", "a"}, ""},
        {{"app", "a", "b"}, ""},
        {{"app", "--opt", "a"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "arguments:" << Describe(c.arguments));
        CommandLineGuard guard;
        guard.Parse(c.arguments);
        EXPECT_EQ(Join(GetValuesForARGV("opt")), c.expected);
    }
}

// In the second row the first "-opt" is followed at once by "-x" and gives an empty list, the
// second gives "5", and the separator between them makes ";5". In the third row "9" belongs to
// "-frames", and the trailing ";" stands for the last, empty occurrence.
TEST(Argv, ReturnsTheValuesOfEveryOccurrenceInOrder)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* expected; // occurrences separated by ";"
    };
    const Case cases[] = {
        {{"app", "-opt", "1", "a.png", "-OPT", "2", "b.png"}, "1|a.png;2|b.png"},
        {{"app", "-opt", "-x", "-opt", "5"}, ";5"}, // an occurrence without values still counts
        {{"app", "-opt", "1", "-frames", "9", "-opt"}, "1;"},
        {{"app", "-optx", "1"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "arguments:" << Describe(c.arguments));
        CommandLineGuard guard;
        guard.Parse(c.arguments);
        std::string joined;
        const std::vector<dynamic_array<core::string>> occurrences = GetValuesForEveryARGV("opt");
        for (size_t i = 0; i < occurrences.size(); ++i)
            joined += (i > 0 ? ";" : "") + Join(occurrences[i]);
        EXPECT_EQ(joined, c.expected);
    }
}

// An absent option, one given last and one followed by another option or an empty argument all
// give the same empty string; HasARGV is what tells absence apart.
TEST(Argv, ReturnsTheFirstValueOrEmptyWhenAskedForOne)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {{"app", "-opt", "a", "b"}, "a"},
        {{"app", "-opt", "-5"}, "-5"},
        {{"app", "-opt"}, ""}, // given last
        {{"app", "-opt", "-x"}, ""},
        {{"app", "-opt", ""}, ""},
        {{"app", "-other", "a"}, ""},
        {{"app", "-opt", "1", "-opt", "2"}, "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "arguments:" << Describe(c.arguments));
        CommandLineGuard guard;
        guard.Parse(c.arguments);
        EXPECT_EQ(std::string(GetFirstValueForARGV("opt").c_str()), c.expected);
    }
}

// A value that names no kind must leave every type unforced rather than fall back to some default.
// With "-x" between the option and "Full", the first value is empty, so nothing is forced either.
TEST(Argv, ForcesAllStackTraceKindsWhenTheValueNamesAKindExactly)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {{"app", "-stackTraceLogType", "Full"}, "222222"},
        {{"app", "-stacktracelogtype", "ScriptOnly"}, "111111"}, // the option name ignores case...
        {{"app", "-stackTraceLogType", "None"}, "000000"},
        {{"app", "-stackTraceLogType", "full"}, "......"}, // ...the value does not
        {{"app", "-stackTraceLogType", "Fully"}, "......"},
        {{"app", "-stackTraceLogType"}, "......"},
        {{"app", "-stackTraceLogType", "-x", "Full"}, "......"},
        {{"app", "Full"}, "......"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "arguments:" << Describe(c.arguments));
        CommandLineGuard guard;
        guard.Parse(c.arguments);
        EXPECT_EQ(ForcedKinds(), c.expected);
    }
}

// Digits stand at the log type's index: Error is 0 and Warning 2, hence "2.2...", with "Log" cut
// off by "-x". In the last row None first writes 0 to all six, then Warning alone becomes 2,
// giving "002000".
TEST(Argv, ForcesFullStackTracesForNamedLogTypesWhenAskedTo)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* expected; // Error Assert Warning Log Exception Debug
    };
    const Case cases[] = {
        {{"app", "-forceFullStacktrace", "Error", "Warning", "-x", "Log"}, "2.2..."},
        {{"app", "-forceFullStacktrace", "Assert", "Log", "Exception", "Debug"}, ".2.222"},
        {{"app", "-forceFullStacktrace", "error", "Bogus", "Log"}, "...2.."}, // exact names only
        {{"app", "-forceFullStacktrace"}, "......"},
        {{"app", "-stackTraceLogType", "None", "-forceFullStacktrace", "Warning"}, "002000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "arguments:" << Describe(c.arguments));
        CommandLineGuard guard;
        guard.Parse(c.arguments);
        EXPECT_EQ(ForcedKinds(), c.expected);
    }
}

TEST(Argv, KeepsTheForcedKindWhenPlayerSettingsChangeItLater)
{
    CommandLineGuard guard;
    guard.Parse({"app", "-stackTraceLogType", "Full"});
    // The later call asks for ScriptOnly, but the getter must go on reporting the kind forced on
    // the command line.
    SetStackTraceLogType(LogType::Log, StackTraceLogType::ScriptOnly);
    EXPECT_EQ(GetStackTraceLogType(LogType::Log), StackTraceLogType::Full);
}

TEST(Argv, LogsNothingWhenArgumentsAreMalformed)
{
    CommandLineGuard guard;
    // Started before Parse so that a message logged while parsing is caught. Being declared after
    // the guard, it is destroyed first, and the guard's restoring happens outside the capture.
    LogCapture capture;
    // "nonsense" names no kind, and "x" and "=" name no log type; the dash before a non-digit byte
    // then ends the values. "-batchmode=yes" is compared as a whole and so does not switch batch
    // mode on.
    guard.Parse({"app", "-", "--", "-5", "", "-stackTraceLogType", "nonsense", "-forceFullStacktrace", "x", "=",
                 "-\xFF", "-batchmode=yes"});
    EXPECT_FALSE(IsBatchmode());
    EXPECT_EQ(ForcedKinds(), "......");
    EXPECT_TRUE(capture.GetConsoleText().empty());
    EXPECT_TRUE(capture.GetEntries().empty());
}
} // namespace ArgvTestsLocal
