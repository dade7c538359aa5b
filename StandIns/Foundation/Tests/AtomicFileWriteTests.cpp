/*
 * Drives WriteFileAtomically against real files in a private folder and checks what ends up at the
 * path and what is left beside it. Failures come from a table of write, fsync and rename functions
 * that ScopedOps installs for the length of a scope. The failing write takes its byte budget and
 * its way of failing from namespace variables, so a test sets those before it writes. When a step
 * fails or the process dies, the earlier file must still read back whole.
 */
#include "StandIns/Foundation/AtomicFileWrite.h"

#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFileWriteTests
{
// How the injected write fails: after this many bytes went through.
size_t s_BytesBeforeFailure = 0;
// Adds up over calls, because the writer may call again after a short write; ScopedOps sets it
// back to zero so that a new run gets the full budget.
size_t s_BytesWritten = 0;
bool s_ExitMidWrite = false;

// Passes bytes to the real write until the budget is spent, then fails. With a budget of 7 and 28
// bytes to write, the first call returns a short count of 7 and the next one returns -1; with a
// budget of 0 the first call already fails.
ssize_t FailingWrite(int descriptor, const void* data, size_t size)
{
    if (s_BytesWritten >= s_BytesBeforeFailure)
    {
        // _exit runs no destructors or atexit handlers, so nothing in the process gets a chance to
        // tidy up the temporary file.
        if (s_ExitMidWrite)
            _exit(3); // the process dies with the temporary file half written
        errno = ENOSPC;
        return -1;
    }
    // The subtraction cannot wrap below zero, since a spent budget has already returned above.
    const size_t allowed = std::min(size, s_BytesBeforeFailure - s_BytesWritten);
    const ssize_t written = ::write(descriptor, data, allowed);
    if (written > 0)
        s_BytesWritten += static_cast<size_t>(written);
    return written;
}

int FailingFsync(int)
{
    errno = EIO;
    return -1;
}

int FailingRename(const char*, const char*)
{
    errno = EXDEV;
    return -1;
}

// Keeps its own copy of the table because only a pointer is installed: the table has to stay alive
// until the destructor passes null, even when the argument was a temporary.
struct ScopedOps
{
    explicit ScopedOps(const AtomicFileWriteOps& ops) : m_Ops(ops)
    {
        s_BytesWritten = 0;
        SetAtomicFileWriteOps(&m_Ops);
    }
    ~ScopedOps() { SetAtomicFileWriteOps(nullptr); }
    AtomicFileWriteOps m_Ops;
};
} // namespace AtomicFileWriteTests

TEST(AtomicFileWrite, ReplacesTheFileWhenEveryStepSucceeds)
{
    FoundationTestFolder folder;
    const std::string path = folder.Write("store.txt", "old contents");
    const std::string replacement(100000, 'n'); // several write calls' worth
    ASSERT_TRUE(WriteFileAtomically(path.c_str(), replacement.data(), replacement.size()));
    EXPECT_EQ(FoundationTestFolder::Read(path), replacement);
    EXPECT_EQ(FoundationTestFolder::CountFilesStartingWith(folder.Root(), "store.txt.tmp-"), 0);
}

// A private file stays its owner's whatever the umask; a shared one gets what the umask leaves of 0666.
TEST(AtomicFileWrite, APrivateFileIsTheOwnersAndASharedOneFollowsTheUmask)
{
    FoundationTestFolder folder;
    const std::string path = folder.Root() + "/saved.bin";
    struct Case
    {
        mode_t umask;
        AtomicFileAccess access;
        mode_t mode;
    };
    // The shared rows are 0666 with the umask's bits cleared: 0666 & ~027 gives 0640.
    const Case cases[] = {
        {022, AtomicFileAccess::Private, 0600}, {0, AtomicFileAccess::Private, 0600},
        {022, AtomicFileAccess::Shared, 0644},  {027, AtomicFileAccess::Shared, 0640},
        {0, AtomicFileAccess::Shared, 0666},
    };
    // umask belongs to the whole process and can only be read by setting it, so this call serves
    // to fetch the value restored at the end.
    const mode_t previous = umask(022);
    for (const Case& c : cases)
    {
        // The rows write to the same path, so a row that follows one with another mode also shows
        // that the replaced file's mode is not carried over.
        umask(c.umask);
        ASSERT_TRUE(WriteFileAtomically(path.c_str(), "bytes", 5, nullptr, c.access));
        struct stat info = {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode) << "umask " << std::oct << c.umask;
        EXPECT_EQ(FoundationTestFolder::Read(path), "bytes");
    }
    umask(previous);
}

TEST(AtomicFileWrite, LeavesThePreviousFileIntactWhenAStepFails)
{
    using namespace AtomicFileWriteTests;
    struct Case
    {
        const char* name;
        AtomicFileWriteOps ops;
        size_t bytesBeforeFailure;
        const char* step;
    };
    // The byte budget matters only in the rows that use FailingWrite; the others write for real
    // and fail at a later step.
    const Case cases[] = {
        {"write fails at once", {&FailingWrite, &::fsync, &::rename}, 0, "writing failed"},
        {"write fails part-way", {&FailingWrite, &::fsync, &::rename}, 7, "writing failed"},
        {"fsync fails", {&::write, &FailingFsync, &::rename}, 0, "flushing to disk failed"},
        {"rename fails", {&::write, &::fsync, &FailingRename}, 0, "renaming into place failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new folder for each row keeps a temporary file left by one row out of the next row's
        // count.
        FoundationTestFolder folder;
        const std::string path = folder.Write("store.txt", "the previous preferences");
        s_BytesBeforeFailure = c.bytesBeforeFailure;
        LogCapture log;
        {
            ScopedOps ops(c.ops);
            const std::string replacement = "new contents that never land";
            int error = 0;
            EXPECT_FALSE(WriteFileAtomically(path.c_str(), replacement.data(), replacement.size(), &error));
            EXPECT_NE(error, 0) << "the failed step's errno is handed back";
        }
        EXPECT_EQ(FoundationTestFolder::Read(path), "the previous preferences");
        EXPECT_EQ(FoundationTestFolder::CountFilesStartingWith(folder.Root(), "store.txt.tmp-"), 0)
            << "the temporary file is removed";
        EXPECT_TRUE(log.HasEntryContaining(path.c_str()));
        EXPECT_TRUE(log.HasEntryContaining(c.step));
    }
}

TEST(AtomicFileWriteDeathTest, LeavesThePreviousFileIntactWhenTheProcessDiesMidWrite)
{
    using namespace AtomicFileWriteTests;
    FoundationTestFolder folder;
    // Has to come before EXPECT_EXIT, so that the child inherits the variable. The child's fixture
    // then does not own the folder and leaves it for the parent to inspect.
    folder.ShareWithChildProcesses();
    const std::string path = folder.Write("store.txt", "the previous preferences");
    // The block runs in the child, so the budget and the exit flag set there do not change in the
    // parent.
    EXPECT_EXIT(
        {
            s_BytesBeforeFailure = 5;
            s_ExitMidWrite = true;
            ScopedOps ops({&FailingWrite, &::fsync, &::rename});
            const std::string replacement = "new contents, cut short by the crash";
            WriteFileAtomically(path.c_str(), replacement.data(), replacement.size());
        },
        testing::ExitedWithCode(3), "");
    // Without this, fixtures of later tests in this process would adopt a folder that is removed
    // when this test ends.
    FoundationTestFolder::StopSharing();
    EXPECT_EQ(FoundationTestFolder::Read(path), "the previous preferences");
    EXPECT_EQ(FoundationTestFolder::CountFilesStartingWith(folder.Root(), "store.txt.tmp-"), 1)
        << "the crash leaves its half-written temporary file beside the intact store";
}

TEST(AtomicFileWrite, ReportsTheFolderWhenTheTemporaryFileCannotBeMade)
{
    FoundationTestFolder folder;
    const std::string path = folder.Root() + "/no-such-folder/store.txt";
    LogCapture log;
    EXPECT_FALSE(WriteFileAtomically(path.c_str(), "x", 1));
    EXPECT_TRUE(log.HasEntryContaining("creating the temporary file failed"));
}
