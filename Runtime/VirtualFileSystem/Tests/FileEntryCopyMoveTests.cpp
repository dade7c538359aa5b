/*
 * Tests CopyEntry and MoveEntry between two memory file systems and the local disk, mostly by
 * making one step fail and checking what is left on both sides. Paths under "mem:/" behave
 * normally, while those under "fail:/" go through a subclass that counts calls and refuses chosen
 * ones. Moves within one handler are expected to be a single rename; moves across handlers copy
 * and then delete the source. On a failure the tests look at three things: the contents on each
 * side, leftover ".bak" or ".tmp" entries, and what was logged.
 */
#include "Runtime/VirtualFileSystem/FileEntryCopyMove.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/Tests/MemoryFileTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace FileEntryCopyMoveTests
{
using namespace MemoryFileTestSupport;
using FileSystemTestSupport::IsFolder;
using FileSystemTestSupport::PathExists;
using FileSystemTestSupport::ReadWholeFile;
using FileSystemTestSupport::TemporaryFolder;
using FileSystemTestSupport::WriteWholeFile;

// A memory file system under "fail:/" that counts what it is asked and fails on demand: the Nth
// read or write, renames, deletes of chosen paths.
class FailingFileSystem : public MemoryFileSystem
{
public:
    FailingFileSystem() : MemoryFileSystem("fail:/") {}

    // Compared with the running call count, so a failure hits exactly one call. Calls made while
    // setting up a test count too: reset reads or writes to 0 after the set-up and before the
    // operation under test. The counts are raised before the comparison, so 0 is never met.
    int failReadAt = 0;  // 1-based; 0 never
    int failWriteAt = 0; // 1-based; 0 never
    int reads = 0;
    int writes = 0;
    int copies = 0;
    int moves = 0;
    // Renames whose source path ends with this fail with moveError.
    std::string refuseMoveFrom;
    // May stay None, which gives a rename that fails without saying why.
    FileSystemError moveError = FileSystemError::None;
    // Deletes of exactly these paths fail.
    std::vector<std::string> undeletable;
    std::vector<std::string> flagged; // "path mask value" of every SetFlags

    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override
    {
        if (++reads == failReadAt)
        {
            bytesRead = 0;
            entry.SetLastError(FileSystemError::Failed);
            return false;
        }
        return MemoryFileSystem::Read(entry, size, buffer, bytesRead);
    }
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override
    {
        if (++writes == failWriteAt)
        {
            bytesWritten = 0;
            entry.SetLastError(FileSystemError::Failed);
            return false;
        }
        return MemoryFileSystem::Write(entry, size, data, bytesWritten);
    }
    // Counted and passed on, so that a test can tell a copy made by the handler from one streamed
    // through Read and Write.
    bool Copy(FileEntry& source, FileEntry& destination) override
    {
        ++copies;
        return MemoryFileSystem::Copy(source, destination);
    }
    bool Move(FileEntry& source, FileEntry& destination) override
    {
        ++moves;
        const std::string from = source.GetPath();
        // The size check keeps the subtraction from wrapping when the path is shorter than the
        // suffix. The empty check is needed because an empty suffix would match every path and
        // refuse all renames.
        if (!refuseMoveFrom.empty() && from.size() >= refuseMoveFrom.size() &&
            from.compare(from.size() - refuseMoveFrom.size(), refuseMoveFrom.size(), refuseMoveFrom) == 0)
        {
            source.SetLastError(moveError);
            return false;
        }
        return MemoryFileSystem::Move(source, destination);
    }
    // Matches whole paths, unlike the suffix match in Move: listing "fail:/dst" does not protect
    // "fail:/dst.bak". A refusal comes before anything under the path is touched and sets no error
    // code.
    bool Delete(FileEntry& entry, bool recursive) override
    {
        for (const std::string& path : undeletable)
            if (path == entry.GetPath())
                return false;
        return MemoryFileSystem::Delete(entry, recursive);
    }
    // Records the call before passing it on, so a call that the memory file system refuses is
    // recorded as well.
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value) override
    {
        flagged.push_back(std::string(entry.GetPath()) + " " + std::to_string(mask) + " " + std::to_string(value));
        return MemoryFileSystem::SetFlags(entry, mask, value);
    }
};

// Mounts both memory file systems for each test and wraps CopyEntry and MoveEntry so that tests
// can pass plain paths. The aliases below only give the test suites separate names; they share
// this one fixture.
class CopyMoveTest : public testing::Test
{
protected:
    bool Copy(const std::string& from, const std::string& to, uint32_t options = FileCopyOptions::None)
    {
        FileEntry source(from.c_str());
        FileEntry destination(to.c_str());
        return CopyEntry(source, destination, options);
    }
    bool Move(const std::string& from, const std::string& to, uint32_t options = FileCopyOptions::None)
    {
        FileEntry source(from.c_str());
        FileEntry destination(to.c_str());
        const bool moved = MoveEntry(source, destination, options);
        // The entries die with this call, so their errors are saved for the test to look at. Copy
        // saves none; tests that need a copy's error build their own entries.
        m_SourceError = source.GetLastError();
        m_DestinationError = destination.GetLastError();
        return moved;
    }
    bool Exists(const std::string& path) { return FileEntry(path.c_str()).Exists(); }

    MemoryFileSystem m_Memory{"mem:/"};
    FailingFileSystem m_Failing;
    // The mounts are declared after the file systems they point to. Members are destroyed in
    // reverse order, so each mount goes away while its file system still exists.
    ScopedMount m_MountMemory{&m_Memory};
    ScopedMount m_MountFailing{&m_Failing};
    TemporaryFolder m_Folder;
    FileSystemError m_SourceError = FileSystemError::None;
    FileSystemError m_DestinationError = FileSystemError::None;
};

using CopyEntryTest = CopyMoveTest;
using MoveEntryTest = CopyMoveTest;
using MoveEntryDeathTest = CopyMoveTest;

// Death tests match stderr; the console prints to stdout.
inline void SendConsoleToStderr()
{
    // Flushed first, so that text already buffered goes to the old stdout and does not turn up in
    // the stderr output that the death test matches.
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}
} // namespace FileEntryCopyMoveTests

using namespace FileEntryCopyMoveTests;

// --- CopyEntry ---

TEST_F(CopyEntryTest, CreatesEmptyDestinationWhenSourceIsEmpty)
{
    // With no bytes to transfer, the destination must still be created, so its existence is
    // checked apart from its contents.
    ASSERT_TRUE(WriteFile("mem:/empty", ""));
    const std::string destination = m_Folder / "empty";
    EXPECT_TRUE(Copy("mem:/empty", destination));
    EXPECT_TRUE(PathExists(destination));
    EXPECT_EQ(ReadWholeFile(destination), "");
}

TEST_F(CopyEntryTest, ReadsInBufferSizedPiecesWhenStreamingAcrossHandlers)
{
    struct Case
    {
        size_t size;
        int reads;
    };
    // The buffer holds 65536 bytes. A file of exactly that size takes one read, with no extra one
    // to find the end; 65537 needs a second read for the last byte; 200000 is three full reads
    // (196608 bytes) and one of 3392.
    const Case cases[] = {{1, 1}, {65536, 1}, {65537, 2}, {200000, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        const std::vector<uint8_t> bytes = Pattern(c.size, static_cast<uint32_t>(c.size));
        ASSERT_TRUE(WriteFile("fail:/source", bytes));
        // The count runs on from one case to the next, so it starts afresh just before the copy.
        m_Failing.reads = 0;
        const std::string destination = m_Folder / "copy";
        ASSERT_TRUE(Copy("fail:/source", destination));
        EXPECT_EQ(m_Failing.reads, c.reads);
        EXPECT_EQ(ReadWholeFile(destination), std::string(bytes.begin(), bytes.end()));
    }
}

TEST_F(CopyEntryTest, CopiesWholeTreeWhenSourceIsDirectory)
{
    FileEntry("mem:/tree").CreateDirectory();
    FileEntry("mem:/tree/sub").CreateDirectory();
    FileEntry("mem:/tree/sub/deeper").CreateDirectory();
    ASSERT_TRUE(WriteFile("mem:/tree/top.txt", "top"));
    ASSERT_TRUE(WriteFile("mem:/tree/sub/mid.txt", "mid"));
    // Larger than one 65536-byte buffer, so a file deep in the tree also has to be copied in two
    // pieces.
    ASSERT_TRUE(WriteFile("mem:/tree/sub/deeper/low.bin", Pattern(70000)));

    const std::string local = m_Folder / "tree";
    ASSERT_TRUE(Copy("mem:/tree", local));
    EXPECT_EQ(ReadWholeFile(local + "/top.txt"), "top");
    EXPECT_EQ(ReadWholeFile(local + "/sub/mid.txt"), "mid");
    const std::vector<uint8_t> low = Pattern(70000);
    EXPECT_EQ(ReadWholeFile(local + "/sub/deeper/low.bin"), std::string(low.begin(), low.end()));

    // And back into another handler.
    ASSERT_TRUE(Copy(local, "fail:/back"));
    EXPECT_TRUE(FileEntry("fail:/back/sub/deeper").IsDirectory());
    EXPECT_EQ(ReadFile("fail:/back/sub/mid.txt"), "mid");
    EXPECT_EQ(ReadFile("fail:/back/sub/deeper/low.bin"), std::string(low.begin(), low.end()));
}

TEST_F(CopyEntryTest, TreatsExistingDestinationAsOptionsSayWhenItExists)
{
    ASSERT_TRUE(WriteFile("mem:/new", "new contents"));
    const std::string destination = m_Folder / "existing";
    struct Case
    {
        uint32_t options;
        const char* expected;
    };
    // KeepExisting still answers true although nothing is copied: a destination that is already
    // there counts as success. Without options an existing file is overwritten, just as with
    // ReplaceExisting.
    const Case cases[] = {{FileCopyOptions::KeepExisting, "old"},
                          {FileCopyOptions::None, "new contents"},
                          {FileCopyOptions::ReplaceExisting, "new contents"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "options " << c.options);
        // Written again for each case, since the one before may have replaced it.
        ASSERT_TRUE(WriteWholeFile(destination, "old"));
        EXPECT_TRUE(Copy("mem:/new", destination, c.options));
        EXPECT_EQ(ReadWholeFile(destination), c.expected);
    }

    // ReplaceExisting clears a destination directory first: nothing stale stays in it.
    FileEntry("mem:/dir").CreateDirectory();
    ASSERT_TRUE(WriteFile("mem:/dir/fresh", "fresh"));
    const std::string folder = m_Folder / "dir";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(WriteWholeFile(folder + "/stale", "stale"));
    ASSERT_TRUE(Copy("mem:/dir", folder, FileCopyOptions::ReplaceExisting));
    EXPECT_FALSE(PathExists(folder + "/stale"));
    EXPECT_EQ(ReadWholeFile(folder + "/fresh"), "fresh");
}

TEST_F(CopyEntryTest, AsksHandlerToCopyWhenBothSidesShareIt)
{
    ASSERT_TRUE(WriteFile("fail:/a", "payload"));
    // WriteFile above went through this handler and was counted. From here a count of 0 shows that
    // the contents were not streamed, and copies at 1 shows that the handler did the work.
    m_Failing.writes = 0;
    ASSERT_TRUE(Copy("fail:/a", "fail:/b"));
    EXPECT_EQ(m_Failing.copies, 1);
    EXPECT_EQ(m_Failing.writes, 0);
    EXPECT_EQ(ReadFile("fail:/b"), "payload");
}

TEST_F(CopyEntryTest, FailsCleanlyWhenInputIsMissingOrOfWrongKind)
{
    const std::string folder = m_Folder / "folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(WriteFile("mem:/file", "data"));

    // A missing source must not leave an empty destination behind, whichever side is the local
    // disk.
    EXPECT_FALSE(Copy("mem:/missing", m_Folder / "out"));
    EXPECT_FALSE(PathExists(m_Folder / "out"));
    EXPECT_FALSE(Copy(m_Folder / "missing", "mem:/out"));
    EXPECT_FALSE(Exists("mem:/out"));

    // Entries are built here rather than through the Copy helper because the destination's error
    // is checked afterwards.
    FileEntry source("mem:/file");
    FileEntry destination(folder.c_str());
    EXPECT_FALSE(CopyEntry(source, destination, FileCopyOptions::None)); // a folder is no file
    EXPECT_EQ(destination.GetLastError(), FileSystemError::Failed);
    EXPECT_TRUE(IsFolder(folder));

    // An entry without a handler is refused on either side.
    FileEntry nothing;
    EXPECT_FALSE(CopyEntry(nothing, destination, FileCopyOptions::None));
    EXPECT_FALSE(CopyEntry(source, nothing, FileCopyOptions::None));
}

TEST_F(CopyEntryTest, StopsWithFalseWhenWriteFailsHalfway)
{
    ASSERT_TRUE(WriteFile("mem:/big", Pattern(200000)));
    m_Failing.writes = 0;
    m_Failing.failWriteAt = 2;
    FileEntry source("mem:/big");
    FileEntry destination("fail:/big");
    EXPECT_FALSE(CopyEntry(source, destination, FileCopyOptions::None));
    EXPECT_EQ(destination.GetLastError(), FileSystemError::Failed);
    // 200000 bytes make four pieces. The second fails, so the third and fourth must not be tried.
    EXPECT_EQ(m_Failing.writes, 2); // no write after the failure
}

// --- MoveEntry ---

TEST_F(MoveEntryTest, RenamesOnceWhenBothSidesShareHandler)
{
    ASSERT_TRUE(WriteFile("fail:/a", "payload"));
    // The set-up write is cleared away, so that zero writes and zero copies below prove the move
    // was a rename and nothing else.
    m_Failing.writes = 0;
    ASSERT_TRUE(Move("fail:/a", "fail:/b"));
    EXPECT_EQ(m_Failing.moves, 1);
    EXPECT_EQ(m_Failing.writes, 0);
    EXPECT_EQ(m_Failing.copies, 0);
    EXPECT_FALSE(Exists("fail:/a"));
    EXPECT_EQ(ReadFile("fail:/b"), "payload");
}

TEST_F(MoveEntryTest, CopiesAndDeletesWhenHandlersDiffer)
{
    // Takes two pieces (65536 and 34464 bytes). The file goes from memory to disk and on to the
    // other memory file system, so the disk serves once as destination and once as source.
    const std::vector<uint8_t> bytes = Pattern(100000, 3);
    ASSERT_TRUE(WriteFile("mem:/file.bin", bytes));
    const std::string local = m_Folder / "file.bin";
    ASSERT_TRUE(Move("mem:/file.bin", local));
    EXPECT_FALSE(Exists("mem:/file.bin"));
    EXPECT_EQ(ReadWholeFile(local), std::string(bytes.begin(), bytes.end()));

    ASSERT_TRUE(Move(local, "fail:/file.bin"));
    EXPECT_FALSE(PathExists(local));
    EXPECT_EQ(ReadFile("fail:/file.bin"), std::string(bytes.begin(), bytes.end()));
}

TEST_F(MoveEntryTest, MovesTreeWithoutLeftoversWhenHandlersDiffer)
{
    FileEntry("mem:/tree").CreateDirectory();
    FileEntry("mem:/tree/sub").CreateDirectory();
    ASSERT_TRUE(WriteFile("mem:/tree/a", "a"));
    ASSERT_TRUE(WriteFile("mem:/tree/sub/b", "b"));
    const std::string local = m_Folder / "tree";
    ASSERT_TRUE(Move("mem:/tree", local));
    EXPECT_FALSE(Exists("mem:/tree"));
    // A source tree is renamed with ".tmp" before it is deleted, as
    // RestoresTreeAtSourceWhenSourceCannotBeDeleted shows. A finished move must leave neither
    // name.
    EXPECT_FALSE(Exists("mem:/tree.tmp"));
    EXPECT_EQ(ReadWholeFile(local + "/sub/b"), "b");

    ASSERT_TRUE(Move(local, "mem:/again"));
    EXPECT_FALSE(PathExists(local));
    EXPECT_FALSE(PathExists(local + ".tmp"));
    EXPECT_EQ(ReadFile("mem:/again/a"), "a");
    EXPECT_EQ(ReadFile("mem:/again/sub/b"), "b");
}

TEST_F(MoveEntryTest, FallsBackToCopyOnlyWhenRenameIsUnsupported)
{
    struct Case
    {
        FileSystemError error;
        bool moved;
    };
    // Only the errors that say this rename cannot be done here lead to a copy. AccessDenied is a
    // real refusal, and a failure without a code is not taken as leave to copy either; in both
    // cases the source stays where it is.
    const Case cases[] = {{FileSystemError::NotSupported, true},
                          {FileSystemError::DifferentDevice, true},
                          {FileSystemError::AccessDenied, false},
                          {FileSystemError::None, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rename error " << static_cast<int>(c.error));
        ASSERT_TRUE(WriteFile("fail:/from", "contents"));
        // Removes the result of the previous case, which would otherwise be read as the outcome of
        // this one.
        FileEntry("fail:/to").Delete(true);
        m_Failing.refuseMoveFrom = "fail:/from";
        m_Failing.moveError = c.error;
        m_Failing.writes = 0;
        EXPECT_EQ(Move("fail:/from", "fail:/to"), c.moved);
        EXPECT_EQ(Exists("fail:/from"), !c.moved);
        // When the move is refused there must be no destination at all; "<unreadable>" is what
        // ReadFile gives for a file it cannot read.
        EXPECT_EQ(ReadFile("fail:/to"), c.moved ? "contents" : "<unreadable>");
        if (!c.moved)
        {
            EXPECT_EQ(m_Failing.writes, 0); // not retried by copying
            EXPECT_EQ(m_SourceError, c.error);
        }
    }
}

TEST_F(MoveEntryTest, ReplacesDestinationAndDropsBackupWhenBackupOptionSucceeds)
{
    ASSERT_TRUE(WriteFile("mem:/src", "new"));
    ASSERT_TRUE(WriteFile("fail:/dst", "old"));
    ASSERT_TRUE(Move("mem:/src", "fail:/dst", FileCopyOptions::BackupExisting));
    EXPECT_EQ(ReadFile("fail:/dst"), "new");
    EXPECT_FALSE(Exists("fail:/dst.bak"));
    EXPECT_FALSE(Exists("mem:/src"));
    // The backup was marked as the device's backup must skip it while it existed.
    ASSERT_EQ(m_Failing.flagged.size(), 1u);
    // The text is path, mask and value as SetFlags recorded them. With the size check above, it
    // pins that the backup is flagged once, under its own name, and that no other entry of this
    // file system has its flags changed.
    EXPECT_EQ(m_Failing.flagged[0], "fail:/dst.bak 11 3");
}

TEST_F(MoveEntryTest, KeepsOriginalDestinationWhenWriteFailsHalfway)
{
    const std::vector<uint8_t> source = Pattern(200000, 1); // four writes of at most 65536 bytes
    // Fails before any data has arrived, after one piece, and at the last piece, when only 3392
    // bytes are still to come. The outcome must be the same each time.
    for (int failAt : {1, 2, 4})
    {
        SCOPED_TRACE(testing::Message() << "write " << failAt << " fails");
        ASSERT_TRUE(WriteFile("mem:/src.bin", source));
        ASSERT_TRUE(WriteFile("fail:/dst.bin", "original destination"));
        // Must come after the WriteFile calls, because writing the old destination counts as a
        // write. Otherwise the failure would hit a different piece from the one named in the
        // trace.
        m_Failing.writes = 0;
        m_Failing.failWriteAt = failAt;
        LogCapture log;
        EXPECT_FALSE(Move("mem:/src.bin", "fail:/dst.bin", FileCopyOptions::BackupExisting));
        m_Failing.failWriteAt = 0;
        EXPECT_EQ(ReadFile("fail:/dst.bin"), "original destination");
        // The backup is renamed back over the partial copy, so its own name must be gone.
        EXPECT_FALSE(Exists("fail:/dst.bin.bak"));
        EXPECT_EQ(ReadFile("mem:/src.bin"), std::string(source.begin(), source.end()));
        EXPECT_EQ(log.GetEntries().size(), 0u); // a clean rollback is quiet
    }
}

TEST_F(MoveEntryTest, KeepsOriginalLocalFileWhenSourceReadFailsHalfway)
{
    const std::vector<uint8_t> source = Pattern(150000, 2);
    ASSERT_TRUE(WriteFile("fail:/src.bin", source));
    const std::string destination = m_Folder / "dst.bin";
    ASSERT_TRUE(WriteWholeFile(destination, "local original"));
    m_Failing.reads = 0;
    // The source takes three reads. The second fails when 65536 bytes have already been read, so
    // the new local file may be partly written by the time it has to give way to the backup.
    m_Failing.failReadAt = 2;
    EXPECT_FALSE(Move("fail:/src.bin", destination, FileCopyOptions::BackupExisting));
    EXPECT_EQ(ReadWholeFile(destination), "local original");
    EXPECT_FALSE(PathExists(destination + ".bak"));
    m_Failing.failReadAt = 0;
    EXPECT_EQ(ReadFile("fail:/src.bin"), std::string(source.begin(), source.end()));
}

TEST_F(MoveEntryTest, RemovesPartialCopyWhenItFailsWithoutBackup)
{
    ASSERT_TRUE(WriteFile("mem:/src", Pattern(100000)));
    m_Failing.writes = 0;
    // The second of two pieces fails. There was no destination before, so undoing the move means
    // removing the partial file, and as that works nothing is logged.
    m_Failing.failWriteAt = 2;
    LogCapture log;
    EXPECT_FALSE(Move("mem:/src", "fail:/dst"));
    EXPECT_FALSE(Exists("fail:/dst"));
    EXPECT_TRUE(Exists("mem:/src"));
    EXPECT_EQ(log.GetEntries().size(), 0u);
}

TEST_F(MoveEntryTest, LogsErrorWhenPartialCopyCannotBeRemoved)
{
    ASSERT_TRUE(WriteFile("mem:/src", Pattern(100000)));
    m_Failing.writes = 0;
    m_Failing.failWriteAt = 2;
    // Now the cleanup fails as well as the copy. The partial file stays, so an error naming both
    // paths must be logged; the source is still whole because it is deleted only after a complete
    // copy.
    m_Failing.undeletable = {"fail:/dst"};
    LogCapture log;
    EXPECT_FALSE(Move("mem:/src", "fail:/dst"));
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message,
              "Unable to cleanup copied data after failed file move operation from 'mem:/src' to 'fail:/dst'.");
    EXPECT_EQ(entries[0].mode, kModeError);
    EXPECT_TRUE(Exists("mem:/src"));
}

TEST_F(MoveEntryTest, SucceedsButLogsErrorWhenBackupCannotBeDeleted)
{
    ASSERT_TRUE(WriteFile("mem:/src", "new"));
    ASSERT_TRUE(WriteFile("fail:/dst", "old"));
    m_Failing.undeletable = {"fail:/dst.bak"};
    LogCapture log;
    // The new contents have arrived and the source is dealt with, so a backup that cannot be
    // removed does not turn the move into a failure. It is only logged.
    EXPECT_TRUE(Move("mem:/src", "fail:/dst", FileCopyOptions::BackupExisting));
    EXPECT_EQ(ReadFile("fail:/dst"), "new");
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Unable to delete backup after file move operation from 'mem:/src' to 'fail:/dst'.");
    EXPECT_EQ(entries[0].mode, kModeError);
}

TEST_F(MoveEntryTest, KeepsDestinationWhenSourceIsMissing)
{
    const std::string destination = m_Folder / "keep.txt";
    ASSERT_TRUE(WriteWholeFile(destination, "keep me"));
    // A missing source must leave the destination alone under both option values, with no backup
    // left beside it.
    for (uint32_t options : {0u, 2u})
    {
        SCOPED_TRACE(testing::Message() << "options " << options);
        LogCapture log;
        EXPECT_FALSE(Move("mem:/missing", destination, options));
        EXPECT_EQ(m_SourceError, FileSystemError::NotFound);
        EXPECT_EQ(ReadWholeFile(destination), "keep me");
        EXPECT_FALSE(PathExists(destination + ".bak"));
        EXPECT_EQ(log.GetEntries().size(), 0u);
    }
    FileEntry nothing;
    FileEntry target(destination.c_str());
    EXPECT_FALSE(MoveEntry(nothing, target, FileCopyOptions::None));
    EXPECT_EQ(ReadWholeFile(destination), "keep me");
}

TEST_F(MoveEntryTest, KeepsFolderWhenFileIsMovedOntoItWithoutBackup)
{
    const std::string folder = m_Folder / "folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(WriteWholeFile(folder + "/inside", "inside"));
    ASSERT_TRUE(WriteFile("mem:/file", "file"));

    LogCapture log;
    EXPECT_FALSE(Move("mem:/file", folder));
    // Here the destination carries the error, not the source: its folder is what stands in the
    // way. The file inside must survive, so the folder may not be cleared to make room.
    EXPECT_EQ(m_DestinationError, FileSystemError::AlreadyExists);
    EXPECT_EQ(ReadWholeFile(folder + "/inside"), "inside");
    EXPECT_TRUE(Exists("mem:/file"));
    EXPECT_EQ(log.GetEntries().size(), 0u);

    // With a backup the folder is moved aside, replaced, and the backup removed.
    EXPECT_TRUE(Move("mem:/file", folder, FileCopyOptions::BackupExisting));
    EXPECT_EQ(ReadWholeFile(folder), "file");
    EXPECT_FALSE(PathExists(folder + ".bak"));
}

TEST_F(MoveEntryTest, KeepsBothSidesWhenEitherIsOpenForWriting)
{
    // Across handlers the copy is refused (a memory file open for writing takes no second opener),
    // and that refusal must not have the destination cleaned away or the source deleted.
    struct Case
    {
        const char* name;
        bool memorySideIsSource;
        uint32_t options;
    };
    const Case cases[] = {{"onto a memory file being written", false, FileCopyOptions::None},
                          {"onto it, with backup", false, FileCopyOptions::BackupExisting},
                          {"a memory file being written", true, FileCopyOptions::None}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string local = m_Folder / "local";
        ASSERT_TRUE(WriteWholeFile(local, "local"));
        ASSERT_TRUE(WriteFile("mem:/busy", "old"));
        FileAccessor writer;
        // Held open across the move. Append lets the later write add to "old" instead of replacing
        // it.
        ASSERT_TRUE(writer.Open("mem:/busy", FileOpenMode::Append));

        LogCapture log;
        EXPECT_FALSE(c.memorySideIsSource ? Move("mem:/busy", local, c.options) : Move(local, "mem:/busy", c.options));
        uint64_t written = 0;
        // The writer must still work after the refused move, and what it writes must appear under
        // the original name. Had the file been renamed to a backup or deleted meanwhile, reading
        // "mem:/busy" would not give "old new".
        ASSERT_TRUE(writer.Write(4, " new", written));
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(ReadFile("mem:/busy"), "old new");
        EXPECT_EQ(ReadWholeFile(local), "local");
        EXPECT_EQ(log.GetEntries().size(), 0u);
    }
}

TEST_F(MoveEntryTest, RestoresTreeAtSourceWhenSourceCannotBeDeleted)
{
    FileEntry("fail:/tree").CreateDirectory();
    ASSERT_TRUE(WriteFile("fail:/tree/a", "a"));
    // Refuses the last step. The tree is copied to "mem:/tree", the source is renamed to
    // "fail:/tree.tmp", and deleting that fails, so the copy has to be moved back to "fail:/tree".
    m_Failing.undeletable = {"fail:/tree.tmp"};
    LogCapture log;
    EXPECT_FALSE(Move("fail:/tree", "mem:/tree"));
    // The copy is back under the source's name; the renamed original stays for inspection.
    EXPECT_EQ(ReadFile("fail:/tree/a"), "a");
    EXPECT_EQ(ReadFile("fail:/tree.tmp/a"), "a");
    EXPECT_EQ(log.GetEntries().size(), 0u);
}

TEST_F(MoveEntryDeathTest, StopsWithFatalErrorWhenBackupCannotBeRestored)
{
    // The block runs in a child process, so redirecting stdout and the fatal error do not reach
    // the other tests. The destination is renamed to ".bak", the second write fails, and renaming
    // the backup back is refused too. The old contents then exist only in the backup, which is why
    // the message must say where it is.
    EXPECT_DEATH(
        {
            SendConsoleToStderr();
            ASSERT_TRUE(WriteFile("mem:/src.bin", Pattern(100000)));
            ASSERT_TRUE(WriteFile("fail:/dst.bin", "original"));
            m_Failing.writes = 0;
            m_Failing.failWriteAt = 2;
            m_Failing.refuseMoveFrom = "fail:/dst.bin.bak";
            m_Failing.moveError = FileSystemError::Failed;
            Move("mem:/src.bin", "fail:/dst.bin", FileCopyOptions::BackupExisting);
        },
        "Error while rolling data back after failed file move operation from 'mem:/src.bin' to "
        "'fail:/dst.bin'. Backup is located at 'fail:/dst.bin.bak'");
}
