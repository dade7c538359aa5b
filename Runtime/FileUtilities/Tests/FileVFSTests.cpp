/*
 * Drives the file handle through opening, transfers, seeking, locking and closing, mainly on real
 * files in temporary folders. Where a refusal to open or close must be forced, a fake handler is
 * mounted under its own path prefix and unmounted at the end of the test. Those handlers live on
 * the test's stack, so a handle opened through one has to be closed before the handler goes away.
 * Several tests reuse one handle in sequence, which makes the order of their steps significant.
 */
#include "Runtime/FileUtilities/FileVFS.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <string>

using FileSystemTestSupport::FakeHandler;
using FileSystemTestSupport::PassesUnprivileged;
using FileSystemTestSupport::ReadWholeFile;
using FileSystemTestSupport::ScopedCurrentDirectory;
using FileSystemTestSupport::TemporaryFolder;
using FileSystemTestSupport::WriteWholeFile;

namespace FileVFSTests
{
// Refuses to close, so File::Close has something to report.
class StubbornHandler : public FakeHandler
{
public:
    // A plain FakeHandler refuses to open, as the retry test relies on. Setting answer lets the
    // open succeed, so that there is something to close.
    StubbornHandler() : FakeHandler("stubborn:/") { answer = true; }
    bool Close(FileEntry& entry) override
    {
        ++closeCount;
        return closeCount > 1; // the first close fails, later ones succeed
    }
};
} // namespace FileVFSTests

TEST(File, ReadsWritesAndSeeksWithItsOwnPosition)
{
    TemporaryFolder folder;
    const std::string path = folder / "file.bin";
    File file;
    EXPECT_FALSE(file.IsValid());
    ASSERT_TRUE(file.Open(path.c_str(), FileOpenMode::Write));
    EXPECT_TRUE(file.IsValid());
    EXPECT_TRUE(file.Write("0123456789", 10));
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsValid());

    ASSERT_TRUE(file.Open(path.c_str(), FileOpenMode::Read));
    EXPECT_EQ(file.GetFileLength(), 10u);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(file.GetPosition(), 4u);
    // Sixteen bytes are asked for but only four follow position 6, so the position ends at 10.
    EXPECT_EQ(file.Read(6, buffer, 16), 4u); // stops at the end
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.GetPosition(), 10u);
    // Three before the end of ten bytes is 7, which leaves exactly the three bytes the next read
    // returns.
    EXPECT_TRUE(file.Seek(-3, FileSeekOrigin::End));
    EXPECT_EQ(file.GetPosition(), 7u);
    EXPECT_EQ(file.Read(buffer, 16), 3u);
    EXPECT_FALSE(file.Write("x", 1)); // opened for reading
    // The target would lie before the start of the file. The seek is refused and the position
    // stays at 10.
    EXPECT_FALSE(file.Seek(-100, FileSeekOrigin::Current));
    EXPECT_EQ(file.GetPosition(), 10u);
}

TEST(File, ReadsNothingAtTheEndAndKeepsTheGivenPosition)
{
    TemporaryFolder folder;
    const std::string path = folder / "end";
    ASSERT_TRUE(WriteWholeFile(path, "abc"));
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), FileOpenMode::Read));
    char buffer[4];
    // The given position is already the end. Nothing is read, yet the handle stays at 3 and the
    // next plain read also starts there.
    EXPECT_EQ(file.Read(3, buffer, 4), 0u);
    EXPECT_EQ(file.GetPosition(), 3u);
    EXPECT_EQ(file.Read(buffer, 4), 0u); // a failed read reads nothing
    EXPECT_EQ(file.GetPosition(), 3u);
    // From position 1 of "abc" two bytes remain, so a read of four returns 2 and ends at 3 again.
    ASSERT_TRUE(file.Seek(1, FileSeekOrigin::Begin));
    EXPECT_EQ(file.Read(buffer, 4), 2u);
    EXPECT_EQ(file.GetPosition(), 3u);
}

TEST(File, ResolvesRelativePathsAgainstTheFileSystemsCurrentDirectory)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder / "relative.txt", "found"));
    ScopedCurrentDirectory current(folder.Path());
    File file;
    ASSERT_TRUE(file.Open("relative.txt", FileOpenMode::Read));
    // The handle keeps the absolute path, so a later change of the current directory does not
    // affect what it reports.
    EXPECT_STREQ(file.GetPath(), (folder / "relative.txt").c_str());
    char buffer[8];
    EXPECT_EQ(file.Read(0, buffer, 8), 5u);
}

TEST(File, StaysClosedAfterAFailedOpenAndClosesItsPreviousFile)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder / "first", "1"));
    File file;
    ASSERT_TRUE(file.Open((folder / "first").c_str(), FileOpenMode::Read));
    LogCapture capture;
    // The first file is closed before the new open is tried, so a failure leaves the handle with
    // neither file.
    EXPECT_FALSE(file.Open((folder / "missing").c_str(), FileOpenMode::Read));
    EXPECT_FALSE(file.IsValid());
    // The closed state is checked before the buffer is used, so a null buffer does no harm here.
    EXPECT_EQ(file.Read(nullptr, 0), 0u);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Seek(0, FileSeekOrigin::Begin));
    EXPECT_EQ(file.GetFileLength(), 0u);
    EXPECT_FALSE(file.Lock(FileLockKind::Exclusive));
    EXPECT_TRUE(file.Close()); // closing a closed File succeeds
    // Neither the failed open nor the calls on the closed handle may write a log entry.
    EXPECT_TRUE(capture.GetEntries().empty());

    // A folder where a file is expected: refused for writing, nothing created or lost.
    ASSERT_EQ(mkdir((folder / "dir").c_str(), 0755), 0);
    EXPECT_FALSE(file.Open((folder / "dir").c_str(), FileOpenMode::Write));
    EXPECT_TRUE(FileSystemTestSupport::IsFolder(folder / "dir"));
}

TEST(File, RetriesFiveTimesOnlyWhenAsked)
{
    VirtualFileSystem& fs = GetFileSystem();
    FakeHandler refusing("retry:/");
    ASSERT_TRUE(fs.Mount(&refusing));
    File file;
    EXPECT_FALSE(file.Open("retry:/never", FileOpenMode::Read));
    EXPECT_EQ(refusing.openCount, 1);

    // The counter is reset so that it covers only the run with retries; the run before must have
    // made a single attempt.
    refusing.openCount = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file.Open("retry:/never", FileOpenMode::Read, File::kOpenRetry));
    const double retried = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(refusing.openCount, File::kOpenAttempts);
    // Four pauses of 0.2 s make 0.8 s, and 0.01 s is allowed for timer inaccuracy, so at least
    // 0.79 s must pass.
    EXPECT_GE(retried, 4 * File::kOpenRetryPause - 0.01); // four pauses between five attempts
    EXPECT_FALSE(file.IsValid());
    fs.Unmount(&refusing);
}

TEST(File, OpensOnASecondAttemptWhenTheFileAppearsMeanwhile)
{
    TemporaryFolder folder;
    const std::string late = folder / "late";
    std::thread writer(
        [&]
        {
            // The file appears after about 0.05 s, while the second attempt is due at about 0.2 s.
            // Three more attempts follow in case the writer is slow.
            Thread::Sleep(0.05);
            WriteWholeFile(late, "late");
        });
    File file;
    const bool opened = file.Open(late.c_str(), FileOpenMode::Read, File::kOpenRetry);
    // The thread must be joined before it is destroyed, and it uses the path held by this test
    // until it ends.
    writer.join();
    EXPECT_TRUE(opened);
}

TEST(File, ReportsAnErrorEntryWhenTheHandlerFailsToClose)
{
    FileVFSTests::StubbornHandler stubborn;
    VirtualFileSystem& fs = GetFileSystem();
    ASSERT_TRUE(fs.Mount(&stubborn));
    {
        // The inner scope destroys the handle before the handler is unmounted.
        File file;
        ASSERT_TRUE(file.Open("stubborn:/data", FileOpenMode::Read));
        LogCapture capture;
        EXPECT_FALSE(file.Close());
        EXPECT_FALSE(file.IsValid()); // released all the same
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "Closing file stubborn:/data");
        // The file and line come from the fixed constants in FileVFS.cpp, not from the place of
        // the logging call, so both sides must change together.
        EXPECT_EQ(entries[0].file, "Runtime/Utilities/FileVFS.cpp");
        EXPECT_EQ(entries[0].line, 483);
        EXPECT_EQ(entries[0].type, LogType::Error);
    }
    fs.Unmount(&stubborn);
}

TEST(File, LocksTheFileAndReleasesTheLockWhenClosed)
{
    TemporaryFolder folder;
    const std::string path = folder / "locked";
    ASSERT_TRUE(WriteWholeFile(path, "data"));
    {
        File holder;
        ASSERT_TRUE(holder.Open(path.c_str(), FileOpenMode::Read));
        ASSERT_TRUE(holder.Lock(FileLockKind::Exclusive));
        // The probe is a separate entry on the same path, so it sees the lock as another user of
        // the file would.
        FileEntry probe(path.c_str());
        EXPECT_TRUE(probe.IsLocked());
        EXPECT_TRUE(holder.Lock(FileLockKind::Release));
        EXPECT_FALSE(probe.IsLocked());
        // The lock is taken again so that Close has one to give up.
        ASSERT_TRUE(holder.Lock(FileLockKind::Exclusive));
        EXPECT_TRUE(holder.Close()); // closing also gives up the lock
        EXPECT_FALSE(probe.IsLocked());
    }
    EXPECT_EQ(ReadWholeFile(path), "data");
}

TEST(File, RefusesUnreadableFilesWithoutRootsRights)
{
    TemporaryFolder folder;
    ASSERT_EQ(chmod(folder.Path(), 0755), 0);
    const std::string secret = folder / "secret";
    ASSERT_TRUE(WriteWholeFile(secret, "secret"));
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    EXPECT_TRUE(PassesUnprivileged(
        [&]
        {
            File file;
            const bool readRefused = !file.Open(secret.c_str(), FileOpenMode::Read) && !file.IsValid();
            const bool writeRefused = !file.Open(secret.c_str(), FileOpenMode::Write);
            return readRefused && writeRefused;
        }));
    // The refused open for writing must not have emptied the file. This is read outside the
    // restricted part, where the file is accessible again.
    EXPECT_EQ(ReadWholeFile(secret), "secret");
}
