/*
 * Feeds entries through ReportLogEntry and checks both outputs: the exact console text and the
 * entries delivered to the capture. The stack trace kind set per log type, together with the mode
 * bits, decides whether a trace is attached, taken from the caller or requested from a provider,
 * and whether the source place is printed. Kinds, provider and sink are set through global
 * functions, so each test sets what it depends on before it reports.
 */
#include "Runtime/Logging/LogAssert.h"

#include "Runtime/Logging/LogSink.h"
#include "Runtime/LogSink/Tests/LogSinkTestFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST_F(LogSink, PrintsExactConsoleTextWhenKindsAndModesVary)
{
    struct Case
    {
        const char* name;
        StackTraceLogType kind; // set for every log type
        int32_t mode;
        const char* message;
        const char* expected;
    };
    // Without a trace, the error 0x40001 loses its place, while the warning 0x40200 and the
    // scripting error 0x40100 keep theirs. Kind None hides the place of kModeError but not that of
    // kLogScriptingError.
    const Case cases[] = {
        {"error, ScriptOnly, no provider", StackTraceLogType::ScriptOnly, kModeError, "msg",
         "msg\n \n(Filename: f Line: 3)\n\n"},
        {"error without trace", StackTraceLogType::ScriptOnly, 0x40001, "msg", "msg\n"},
        {"warning without trace keeps its place", StackTraceLogType::ScriptOnly, 0x40200, "msg",
         "msg\n \n(Filename: f Line: 3)\n\n"},
        {"warning without trace, kind Full", StackTraceLogType::Full, 0x40200, "msg",
         "msg\n \n(Filename: f Line: 3)\n\n"},
        {"Full kind", StackTraceLogType::Full, kModeError, "msg",
         "msg\nStacktrace is not supported on this platform. \n(Filename: f Line: 3)\n\n"},
        {"kind None hides the place", StackTraceLogType::None, kModeError, "msg", "msg\n"},
        {"scripting error shows its place under None", StackTraceLogType::None, kLogScriptingError, "msg",
         "msg\n \n(Filename: f Line: 3)\n\n"},
        {"scripting error without trace", StackTraceLogType::None, 0x40100, "msg", "msg\n \n(Filename: f Line: 3)\n\n"},
        {"multi-line message", StackTraceLogType::ScriptOnly, kModeError, "a\nb", "a\nb\n \n(Filename: f Line: 3)\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetAllKinds(c.kind);
        // Console text accumulates over reports, so each row starts from an empty capture.
        m_Capture.Clear();
        ReportLogEntry(MakeEntry(c.mode, c.message));
        EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()), c.expected);
    }
}

// Both reports land in one console text: the log line has no place because its type has kind None,
// while the error line is followed by one.
TEST_F(LogSink, ShowsPlaceOnlyForTypesWithTraceWhenKindsDifferPerType)
{
    SetStackTraceLogType(LogType::Log, StackTraceLogType::None);
    SetStackTraceLogType(LogType::Error, StackTraceLogType::ScriptOnly);
    ReportLogEntry(MakeEntry(kLogMessage, "plain"));
    ReportLogEntry(MakeEntry(kModeError, "bad"));
    EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()), "plain\nbad\n \n(Filename: f Line: 3)\n\n");
}

TEST_F(LogSink, AttachesUnsupportedTextToBothTracesWhenKindIsFull)
{
    SetAllKinds(StackTraceLogType::Full);
    ReportLogEntry(MakeEntry(kModeError, "msg"));
    auto entries = m_Capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].strippedStackTrace.c_str(), "Stacktrace is not supported on this platform.");
    EXPECT_STREQ(entries[0].stackTrace.c_str(), "Stacktrace is not supported on this platform.");
}

// The mode bit outranks kind Full: both traces are delivered empty, and the type is still Warning.
TEST_F(LogSink, AttachesNoTraceWhenModeHasNoStackTraceBit)
{
    SetAllKinds(StackTraceLogType::Full);
    ReportLogEntry(MakeEntry(kModeWarningNoStackTrace, "msg"));
    auto entries = m_Capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].strippedStackTrace.c_str(), "");
    EXPECT_STREQ(entries[0].stackTrace.c_str(), "");
    EXPECT_EQ(entries[0].type, LogType::Warning);
}

// A trace supplied by the caller is delivered as given. The console prints the full trace, not the
// stripped one.
TEST_F(LogSink, KeepsCallerTracesWhenTraceIsGivenAndKindIsNotNone)
{
    SetAllKinds(StackTraceLogType::ScriptOnly);
    struct Case
    {
        const char* message;
        const char* expected;
    };
    // With no full trace to print, a one-line message has its place on the same line, while a
    // multi-line message gets it on a line of its own.
    const Case cases[] = {
        {"one line", "one line (Filename: f Line: 3)\n"},
        {"two\nlines", "two\nlines \n(Filename: f Line: 3)\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        m_Capture.Clear();
        LogEntry entry = MakeEntry(kLogStackTraceGiven | kLogError, c.message);
        entry.strippedStackTrace = "given stripped";
        // Only the stripped trace is supplied, so its absence from the console text shows that the
        // console does not fall back to it.
        entry.stackTrace = nullptr;
        ReportLogEntry(entry);
        EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()), c.expected);
        auto entries = m_Capture.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].strippedStackTrace.c_str(), "given stripped");
    }

    // With a full trace supplied, it is printed between the message and the place, even for a
    // one-line message.
    m_Capture.Clear();
    LogEntry entry = MakeEntry(kLogStackTraceGiven | kLogError, "msg");
    entry.stackTrace = "given full";
    ReportLogEntry(entry);
    EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()), "msg\ngiven full \n(Filename: f Line: 3)\n\n");
}

// Kind None overrides the caller: both supplied traces are dropped and the console shows the bare
// message.
TEST_F(LogSink, ReplacesGivenTracesWhenKindIsNone)
{
    SetAllKinds(StackTraceLogType::None);
    LogEntry entry = MakeEntry(kLogStackTraceGiven | kLogError, "msg");
    entry.strippedStackTrace = "given stripped";
    entry.stackTrace = "given full";
    ReportLogEntry(entry);
    auto entries = m_Capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].strippedStackTrace.c_str(), "");
    EXPECT_STREQ(entries[0].stackTrace.c_str(), "");
    EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()), "msg\n");
}

TEST_F(LogSink, PassesEntryFieldsToCallbacksWhenDelivering)
{
    // Under None no provider runs, so the place must arrive exactly as the caller set it.
    SetAllKinds(StackTraceLogType::None);
    LogEntry entry = MakeEntry(kModeWarning, "careful", "Runtime/Some/File.cpp", 77);
    entry.column = 5;
    entry.instanceID = -1234;
    entry.condition = "cond";
    ReportLogEntry(entry);
    auto entries = m_Capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].message.c_str(), "careful");
    EXPECT_STREQ(entries[0].file.c_str(), "Runtime/Some/File.cpp");
    EXPECT_EQ(entries[0].line, 77);
    EXPECT_EQ(entries[0].column, 5);
    EXPECT_EQ(entries[0].mode, kModeWarning);
    EXPECT_EQ(entries[0].instanceID, -1234);
    EXPECT_EQ(entries[0].type, LogType::Warning);
    // Console prints are captured separately from entries, and their type is checked on its own.
    auto types = m_Capture.GetConsoleTypes();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0], LogType::Warning);
}

namespace ReportLogEntryTests
{
// Holds the arguments of the last provider call, with texts copied so that they can be checked
// after the call has returned.
struct ProviderCall
{
    int calls = 0;
    std::string message;
    std::string file;
    int32_t line = 0;
    int32_t column = 0;
    int32_t mode = 0;
    int32_t instanceID = 0;
};
// The provider is a plain function without state of its own, so it records here; tests reset this
// before reporting.
ProviderCall s_ProviderCall;

// Stands in for a script stack trace provider: it records its input, then replaces both traces and
// the place through the references.
void RewritingProvider(const core::string& message, core::string& strippedStackTrace, core::string& stackTrace,
                       core::string& file, int32_t& line, int32_t& column, int32_t mode, int32_t instanceID)
{
    ++s_ProviderCall.calls;
    // Recording must come before the assignments below, which overwrite the same variables;
    // afterwards line would read 42 instead of the caller's 10.
    s_ProviderCall.message = message.c_str();
    s_ProviderCall.file = file.c_str();
    s_ProviderCall.line = line;
    s_ProviderCall.column = column;
    s_ProviderCall.mode = mode;
    s_ProviderCall.instanceID = instanceID;
    strippedStackTrace = core::string("Game.Update ()");
    stackTrace = core::string("Game.Update () (at Assets/Game.cs:42)");
    file = core::string("Assets/Game.cs");
    line = 42;
    column = 7;
}
} // namespace ReportLogEntryTests

TEST_F(LogSink, TakesTracesAndPlaceFromProviderWhenKindIsScriptOnly)
{
    using namespace ReportLogEntryTests;
    s_ProviderCall = ProviderCall();
    SetAllKinds(StackTraceLogType::ScriptOnly);
    SetStackTraceProvider(&RewritingProvider);
    LogEntry entry = MakeEntry(kModeError, "boom", "Runtime/Native.cpp", 10);
    entry.column = 2;
    entry.instanceID = 99;
    ReportLogEntry(entry);

    EXPECT_EQ(s_ProviderCall.calls, 1);
    EXPECT_EQ(s_ProviderCall.message, "boom");
    EXPECT_EQ(s_ProviderCall.file, "Runtime/Native.cpp");
    EXPECT_EQ(s_ProviderCall.line, 10);
    EXPECT_EQ(s_ProviderCall.column, 2);
    EXPECT_EQ(s_ProviderCall.mode, kModeError);
    EXPECT_EQ(s_ProviderCall.instanceID, 99);

    // The console carries the full trace with its source position; the delivered entry is checked
    // below for the stripped one.
    EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()),
              "boom\nGame.Update () (at Assets/Game.cs:42) \n(Filename: Assets/Game.cs Line: 42)\n\n");
    auto entries = m_Capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].file.c_str(), "Assets/Game.cs");
    EXPECT_EQ(entries[0].line, 42);
    EXPECT_EQ(entries[0].column, 7);
    EXPECT_STREQ(entries[0].strippedStackTrace.c_str(), "Game.Update ()");
}

TEST_F(LogSink, SkipsProviderWhenKindIsNotScriptOnly)
{
    using namespace ReportLogEntryTests;
    SetStackTraceProvider(&RewritingProvider);
    struct Case
    {
        StackTraceLogType kind;
        int32_t mode;
    };
    // The last row has the right kind, but its mode carries the no-trace bit 0x40000, which alone
    // keeps the provider from being called.
    const Case cases[] = {
        {StackTraceLogType::None, kModeError},
        {StackTraceLogType::Full, kModeError},
        {StackTraceLogType::ScriptOnly, 0x40001},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind=" << static_cast<int>(c.kind) << " mode=0x" << std::hex << c.mode);
        s_ProviderCall = ProviderCall();
        SetAllKinds(c.kind);
        ReportLogEntry(MakeEntry(c.mode, "msg"));
        EXPECT_EQ(s_ProviderCall.calls, 0);
    }
}

TEST_F(LogSink, TreatsNullTextsAsEmptyWhenCallerLeavesThemOut)
{
    SetAllKinds(StackTraceLogType::ScriptOnly);
    LogEntry entry = MakeEntry(kModeError, nullptr, nullptr, 0);
    ReportLogEntry(entry);
    // The null file leaves nothing between the two spaces after "Filename:", and the null message
    // leaves only its line break.
    EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()), "\n \n(Filename:  Line: 0)\n\n");
}

TEST_F(LogSink, FillsFileAndLineWhenLoggedThroughMacros)
{
    SetAllKinds(StackTraceLogType::None);
    // The expected line is computed as one less than the line below, so the two statements must
    // stay adjacent.
    ErrorString("from macro");
    const int expectedLine = __LINE__ - 1;
    WarningStringObject("with object", 321);
    auto entries = m_Capture.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mode, kModeError);
    EXPECT_EQ(entries[0].line, expectedLine);
    // Searches for the name only, since __FILE__ may include a directory that depends on how the
    // build was started.
    EXPECT_NE(strstr(entries[0].file.c_str(), "ReportLogEntryTests.cpp"), nullptr);
    EXPECT_EQ(entries[1].mode, kModeWarning);
    EXPECT_EQ(entries[1].instanceID, 321);
}

// Before the start-up table installs the engine's sink (and if it is ever removed), entries still
// reach the console with their source place, but no log callback sees them.
TEST_F(LogSink, PrintsWithSourcePlaceAndDeliversNothingWhenNoSinkIsInstalled)
{
    // The sink is global, so it is put back right after the report and before any check, leaving
    // later tests with the installed one.
    const LogSinkFunction installed = GetLogSink();
    SetLogSink(nullptr);
    ReportLogEntry(MakeEntry(kModeError, "before the sink"));
    SetLogSink(installed);

    // Without a sink the place follows the message on the same line, unlike the separate line an
    // error gets under ScriptOnly.
    EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()), "before the sink (Filename: f Line: 3)\n");
    EXPECT_TRUE(m_Capture.GetEntries().empty());
}

TEST(LogSinkDeathTest, FatalEntryStillStopsTheProcessWhenNoSinkIsInstalled)
{
    // The statement runs in a child process, so clearing the sink there does not affect the other
    // tests.
    EXPECT_DEATH(
        {
            SetLogSink(nullptr);
            FatalErrorString("fatal before the sink");
        },
        "");
}
