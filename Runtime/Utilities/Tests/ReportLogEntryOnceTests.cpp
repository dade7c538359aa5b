#include "Runtime/Utilities/ReportLogEntryOnce.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ReportLogEntryOnceTests
{
// Entries delivered whose message is exactly text.
int CountEntries(const LogCapture& capture, const char* text)
{
    int count = 0;
    for (const CapturedLogEntry& entry : capture.GetEntries())
        if (entry.message == text)
            ++count;
    return count;
}
} // namespace ReportLogEntryOnceTests

// The shared test main ran PlayerStaticInit, whose start-up pass created the set.
TEST(ReportLogEntryOnce, ReportsEachMessageModeAndInstanceOnceWhenReportedRepeatedly)
{
    using ReportLogEntryOnceTests::CountEntries;
    ClearReportedOnceEntries(); // earlier tests (or repeats) may have reported the same text
    LogCapture capture;
    const core::string message("once: repeated message");
    ReportLogEntryOnce(message, kModeWarning, 0);
    ReportLogEntryOnce(message, kModeWarning, 0);
    EXPECT_EQ(CountEntries(capture, message.c_str()), 1);

    ReportLogEntryOnce(message, kModeWarning, 42); // another object
    ReportLogEntryOnce(message, kModeError, 0);    // another mode
    ReportLogEntryOnce(message, kModeWarning, 42);
    EXPECT_EQ(CountEntries(capture, message.c_str()), 3);

    const core::string longer("once: repeated message!"); // the first is a proper prefix of it
    ReportLogEntryOnce(longer, kModeWarning, 0);
    EXPECT_EQ(CountEntries(capture, longer.c_str()), 1);
}

TEST(ReportLogEntryOnce, ReportsAgainWhenEntriesWereCleared)
{
    using ReportLogEntryOnceTests::CountEntries;
    ClearReportedOnceEntries(); // earlier tests (or repeats) may have reported the same text
    LogCapture capture;
    const core::string message("once: cleared after a scene load");
    ReportLogEntryOnce(message, kModeWarning, 3);
    ClearReportedOnceEntries();
    ReportLogEntryOnce(message, kModeWarning, 3);
    ReportLogEntryOnce(message, kModeWarning, 3);
    EXPECT_EQ(CountEntries(capture, message.c_str()), 2);
}

TEST(ReportLogEntryOnce, FillsEntryWithoutSourcePlaceWhenReporting)
{
    ClearReportedOnceEntries(); // earlier tests (or repeats) may have reported the same text
    LogCapture capture;
    const core::string message("once: entry fields");
    ReportLogEntryOnce(message, kModeError, 77);
    const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "once: entry fields");
    EXPECT_EQ(entries[0].file, "");
    EXPECT_EQ(entries[0].line, 0);
    EXPECT_EQ(entries[0].column, -1);
    EXPECT_EQ(entries[0].mode, kModeError);
    EXPECT_EQ(entries[0].instanceID, 77);
    EXPECT_EQ(entries[0].type, LogType::Error);
}

// The shutdown pass destroys the set (every call reports until the next start-up pass creates it
// again); run in a child process, as it tears down the process-wide runtime statics.
TEST(ReportLogEntryOnceDeathTest, ReportsEveryCallWhileSetIsDestroyedAndOnceAfterNextStartup)
{
    EXPECT_EXIT(
        {
            using ReportLogEntryOnceTests::CountEntries;
            const core::string message("once: around shutdown");
            InitCleanupRegistry::ExecuteCleanup();
            int afterShutdown = 0;
            {
                LogCapture capture;
                ReportLogEntryOnce(message, kModeWarning, 0);
                ReportLogEntryOnce(message, kModeWarning, 0);
                ClearReportedOnceEntries(); // no set: nothing to clear, nothing created
                afterShutdown = CountEntries(capture, message.c_str());
            }
            InitCleanupRegistry::ExecuteInitializations();
            int afterStartup = 0;
            {
                LogCapture capture;
                ReportLogEntryOnce(message, kModeWarning, 0);
                ReportLogEntryOnce(message, kModeWarning, 0);
                afterStartup = CountEntries(capture, message.c_str());
            }
            std::exit(afterShutdown * 10 + afterStartup);
        },
        testing::ExitedWithCode(21), "");
}
