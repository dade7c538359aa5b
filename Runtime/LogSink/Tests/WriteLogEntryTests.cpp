/*
 * Pins down how an entry is delivered to callbacks, then printed, and how a fatal one stops the
 * process. The fixture tests read delivered entries and console text back from m_Capture, while
 * the helpers log from inside a callback, a print hook or a worker thread. The death tests install
 * their own hook in the child process and are judged by its stderr and the signal that ends it.
 * The file-level counter and string outlive a test, so the tests using them reset them first.
 */
#include "Runtime/LogSink/EngineLogSink.h"
#include "Runtime/Logging/LogAssert.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/LogSink/Tests/LogSinkTestFixture.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace WriteLogEntryTests
{
int s_LoggingCallbackCalls = 0;

// Logs once more for every entry it receives.
void LoggingCallback(const LogEntry& entry, LogType type, bool isMainThread)
{
    ++s_LoggingCallbackCalls;
    // While an outer entry is being delivered this runs at depth 2, so it prints without invoking
    // the callbacks again; otherwise this function would call itself without end.
    LogWithMode(kModeError, "inner", "inner.cpp", 1);
}

// Records console texts; each print of "level1" or "level2" logs the next level from inside the print.
std::string s_HookText;
bool EscalatingHook(LogType type, const char* format, va_list args)
{
    char text[512];
    vsnprintf(text, sizeof(text), format, args);
    s_HookText += text;
    // The text ends with a newline, so it is searched rather than compared whole. level3 is logged
    // at depth 3 and never gets back here.
    if (strstr(text, "level1") != nullptr)
        LogWithMode(kModeError | kLogNoStackTrace, "level2", "", 0);
    else if (strstr(text, "level2") != nullptr)
        LogWithMode(kModeError | kLogNoStackTrace, "level3", "", 0);
    return false;
}

// For death tests: the sink's prints go to stdout, which the death test does not see.
bool StderrHook(LogType type, const char* format, va_list args)
{
    fputs("printed: ", stderr);
    vfprintf(stderr, format, args);
    fflush(stderr);
    return false;
}

void StderrCallback(const LogEntry& entry, LogType type, bool isMainThread)
{
    fprintf(stderr, "delivered: %s type %d\n", entry.message, static_cast<int>(type));
    fflush(stderr);
}

void* LogFromWorker(void*)
{
    LogWithMode(kModeError, "from worker", "w.cpp", 1);
    return nullptr;
}
} // namespace WriteLogEntryTests

TEST_F(LogSink, PrintsInnerEntryOnceWithoutRedeliveryWhenCallbackLogs)
{
    using namespace WriteLogEntryTests;
    // With None, and none of the 0x300 bits in kModeError, the console line is the bare message;
    // the exact text expected below depends on that.
    SetAllKinds(StackTraceLogType::None);
    s_LoggingCallbackCalls = 0;
    GetGlobalCallbacks().logEntry.Register(&LoggingCallback);
    LogWithMode(kModeError, "outer", "outer.cpp", 2);
    // Unregistered before the checks, because a failing ASSERT leaves the test at once and would
    // keep the callback registered.
    GetGlobalCallbacks().logEntry.Unregister(&LoggingCallback);

    EXPECT_EQ(s_LoggingCallbackCalls, 1);
    // Callbacks run before the print, so the inner entry reaches the console first.
    EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()), "inner\nouter\n");
    auto entries = m_Capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].message.c_str(), "outer");
}

TEST_F(LogSink, DropsEntriesNestedDeeperThanTwoAndRecoversWhenPrintLogs)
{
    using namespace WriteLogEntryTests;
    s_HookText.clear();
    ConsolePrintHook captureHook = GetConsolePrintHook();
    SetConsolePrintHook(&EscalatingHook);
    LogWithMode(kModeError | kLogNoStackTrace, "level1", "", 0);
    // Back at depth 1. Had the dropped level3 leaked one level, this entry would run at depth 2:
    // printed, but missing from the delivered ones.
    LogWithMode(kModeError | kLogNoStackTrace, "after", "", 0);
    SetConsolePrintHook(captureHook);

    // The hook records each text before logging from inside it.
    EXPECT_EQ(s_HookText, "level1\nlevel2\nafter\n");
    // Only depth-1 entries are delivered; the dropped one not at all.
    auto entries = m_Capture.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].message.c_str(), "level1");
    EXPECT_STREQ(entries[1].message.c_str(), "after");
}

TEST_F(LogSink, PrintsButDoesNotDeliverWhenSendToCallbacksIsOff)
{
    SetAllKinds(StackTraceLogType::None);
    LogEntry entry = MakeEntry(kModeError, "quiet");
    entry.sendToCallbacks = false;
    ReportLogEntry(entry);
    EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()), "quiet\n");
    EXPECT_TRUE(m_Capture.GetEntries().empty());
}

TEST_F(LogSink, PrintsMessageAndPlaceOnOneLineWhenWrittenWithoutTrace)
{
    // Any setting but None shows the source place. The null trace and a message without a line
    // break keep it on one line; an empty trace would count as multi-line.
    SetAllKinds(StackTraceLogType::ScriptOnly);
    LogEntry entry = MakeEntry(kModeError, "direct");
    entry.stackTrace = nullptr;
    WriteLogEntry(entry);
    EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()), "direct (Filename: f Line: 3)\n");
}

TEST_F(LogSink, TellsCallbacksWhetherReportingThreadIsMainWhenDelivering)
{
    Thread::SetMainThread(); // this test runs on the process's main thread
    LogWithMode(kModeError, "from main", "m.cpp", 1);
    Thread worker;
    worker.Run(&WriteLogEntryTests::LogFromWorker, nullptr);
    // Waiting here finishes the worker's entry before the capture is read and fixes its place as
    // the second one.
    worker.WaitForExit(false);

    auto entries = m_Capture.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].message.c_str(), "from main");
    EXPECT_TRUE(entries[0].isMainThread);
    EXPECT_STREQ(entries[1].message.c_str(), "from worker");
    EXPECT_FALSE(entries[1].isMainThread);
}

TEST(LogSinkDeathTest, PrintsDeliversThenStopsBySigtrapWhenEntryIsFatal)
{
    using namespace WriteLogEntryTests;
    // Mode 17 is 0x1 and 0x10, both error bits, hence type 0. The closing $ fails the match if
    // "survived" follows the print.
    EXPECT_EXIT(
        {
            SetStackTraceLogType(LogType::Error, StackTraceLogType::None);
            SetConsolePrintHook(&StderrHook);
            GetGlobalCallbacks().logEntry.Register(&StderrCallback);
            LogWithMode(kModeFatalError, "boom", "fatal.cpp", 9);
            fputs("survived\n", stderr);
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "delivered: boom type 0\nprinted: boom\n$");
}

TEST(LogSinkDeathTest, StopsWhenFatalErrorMacroIsUsed)
{
    EXPECT_EXIT(
        {
            SetConsolePrintHook(&WriteLogEntryTests::StderrHook);
            FatalErrorString("cannot continue");
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "printed: cannot continue");
}
