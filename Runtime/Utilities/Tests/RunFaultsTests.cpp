/*
 * Checks the process-wide tally of run faults, which holds for each kind a count and the name of
 * the first file reported. That state outlives a single test, so each test clears it before
 * recording and again at its end. One test records from several threads at once, the other in a
 * fixed order from one.
 */
#include "Runtime/Utilities/RunFaults.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace RunFaultsTests
{
// The loading thread, the audio threads and the main thread record at once: every report counts, and the
// first file named is one of them, whole.
TEST(RunFaults, CountsEveryReportAndKeepsOneWholeFirstFileWhenThreadsRecordAtOnce)
{
    ClearRunFaults();
    constexpr int kThreads = 4;
    constexpr int kReports = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const std::string file = "/data/file-" + std::to_string(t);
            // Threads 0 and 2 report one kind, 1 and 3 the other, so each kind must reach 2 * 500
            // = 1000.
            for (int i = 0; i < kReports; ++i)
                RecordRunFault(t % 2 == 0 ? RunFaultKind::DataNotLoaded : RunFaultKind::SaveNotWritten, file.c_str());
        });
    for (std::thread& thread : threads)
        thread.join();

    const RunFaultTally data = GetRunFaults(RunFaultKind::DataNotLoaded);
    const RunFaultTally saves = GetRunFaults(RunFaultKind::SaveNotWritten);
    EXPECT_EQ(data.count, kReports * kThreads / 2);
    EXPECT_EQ(saves.count, kReports * kThreads / 2);
    // Which thread records first is not fixed, so either name of the kind passes; a name mixed
    // from two threads would match neither.
    EXPECT_TRUE(data.firstFile == "/data/file-0" || data.firstFile == "/data/file-2") << data.firstFile.c_str();
    EXPECT_TRUE(saves.firstFile == "/data/file-1" || saves.firstFile == "/data/file-3") << saves.firstFile.c_str();
    ClearRunFaults();
}

TEST(RunFaults, KeepsTheFirstFileAndForgetsAllWhenCleared)
{
    ClearRunFaults();
    RecordRunFault(RunFaultKind::SaveNotWritten, "/home/progress.sav");
    RecordRunFault(RunFaultKind::SaveNotWritten, "/home/quarn-player.defaults");
    // A report with a null name still counts, making 3, and leaves the first name in place.
    RecordRunFault(RunFaultKind::SaveNotWritten, nullptr);
    const RunFaultTally saves = GetRunFaults(RunFaultKind::SaveNotWritten);
    EXPECT_EQ(saves.count, 3);
    EXPECT_STREQ(saves.firstFile.c_str(), "/home/progress.sav");
    EXPECT_EQ(GetRunFaults(RunFaultKind::DataNotLoaded).count, 0);

    ClearRunFaults();
    EXPECT_EQ(GetRunFaults(RunFaultKind::SaveNotWritten).count, 0);
    EXPECT_TRUE(GetRunFaults(RunFaultKind::SaveNotWritten).firstFile.empty());
}
} // namespace RunFaultsTests
