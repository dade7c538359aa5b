/*
 * Checks FileAccessor against a fake handler that counts its calls and against real files in a
 * temporary folder. The tests take an accessor through open, transfer and close, and pin its
 * answers when an open was refused, the file is already closed or the entry has no handler. A
 * failed transfer must also set its byte count to zero.
 */
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <string>

using FileSystemTestSupport::FakeHandler;
using FileSystemTestSupport::TemporaryFolder;

// A refused Open still leaves the open flag set, and with it set the destructor calls the
// handler's close. The inner block ends the accessor's life before closeCount is read and before
// the handler is unmounted.
TEST(FileAccessor, SetsOpenFlagSoDestroyingAfterARefusedOpenStillCloses)
{
    VirtualFileSystem& fs = GetFileSystem();
    FakeHandler refusing("refuse:/");
    ASSERT_TRUE(fs.Mount(&refusing));
    {
        FileAccessor accessor;
        EXPECT_TRUE(accessor.Close()); // nothing opened
        EXPECT_FALSE(accessor.Open("refuse:/file", FileOpenMode::Read));
        EXPECT_TRUE(accessor.IsOpenFlagSet());
        EXPECT_EQ(refusing.openCount, 1);
    }
    EXPECT_EQ(refusing.closeCount, 1); // the destructor asked the handler
    fs.Unmount(&refusing);
}

TEST(FileAccessor, ClosesTwiceWithTheHandlersAnswerForAClosedEntry)
{
    TemporaryFolder folder;
    const std::string path = folder / "twice";
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, "abc"));
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(path.c_str(), FileOpenMode::Read));
    EXPECT_TRUE(accessor.Close());
    EXPECT_TRUE(accessor.Close());
    char byte;
    // Starts at 1 so that the 0 below proves the failed read wrote the count.
    uint64_t read = 1;
    EXPECT_FALSE(accessor.Read(1, &byte, read));
    EXPECT_EQ(read, 0u);
}

TEST(FileAccessor, ClosesThePreviousFileWhenOpeningAnother)
{
    TemporaryFolder folder;
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(folder / "first", "1"));
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(folder / "second", "22"));
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open((folder / "first").c_str(), FileOpenMode::Read));
    // Reopening without Close must not leak the first descriptor (the sanitizer build checks the
    // handle cell; the descriptor count below checks the file).
    const int before = dup(0);
    close(before);
    ASSERT_TRUE(accessor.Open((folder / "second").c_str(), FileOpenMode::Read));
    // dup returns the lowest free descriptor, so it shows whether one was leaked. If the first
    // file holds 3, before is 4; with the first closed, the second takes 3 again and after is 4. A
    // leak would put the second file on 4 and make after 5.
    const int after = dup(0);
    close(after);
    EXPECT_EQ(before, after);
    EXPECT_EQ(accessor.GetSize(), 2u);
}

TEST(FileAccessor, AnswersFalseOrZeroWithoutAnAccessor)
{
    FileAccessor accessor;
    FileEntry empty;
    EXPECT_FALSE(accessor.Open(empty, FileOpenMode::Read));
    // Unlike a never-opened accessor, which answers true, one whose Open got an entry without a
    // handler answers false.
    EXPECT_FALSE(accessor.Close());
    uint64_t count = 5;
    char byte = 0;
    EXPECT_FALSE(accessor.Read(1, &byte, count));
    EXPECT_EQ(count, 0u);
    count = 5;
    EXPECT_FALSE(accessor.ReadAt(0, 1, &byte, count));
    EXPECT_EQ(count, 0u);
    count = 5;
    EXPECT_FALSE(accessor.Write(1, &byte, count));
    EXPECT_EQ(count, 0u);
    count = 5;
    EXPECT_FALSE(accessor.WriteAt(0, 1, &byte, count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(accessor.Seek(0, FileSeekOrigin::Begin));
    EXPECT_FALSE(accessor.SetSize(0));
    EXPECT_EQ(accessor.GetPosition(), 0u);
    EXPECT_EQ(accessor.GetSize(), 0u);
}

TEST(FileAccessor, ReadsWritesSeeksAndResizesThroughTheHandler)
{
    TemporaryFolder folder;
    const std::string path = folder / "rw";
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(path.c_str(), FileOpenMode::ReadWrite));
    uint64_t written = 0;
    ASSERT_TRUE(accessor.Write(6, "abcdef", written));
    EXPECT_EQ(written, 6u);
    EXPECT_EQ(accessor.GetPosition(), 6u);
    ASSERT_TRUE(accessor.WriteAt(2, 2, "XY", written));
    // The file now holds "abXYef". One byte back from the end is position 5, so the 8-byte read
    // gets only "f" and still succeeds. Cutting the size to 3 then leaves "abX".
    EXPECT_TRUE(accessor.Seek(-1, FileSeekOrigin::End));
    char buffer[8] = {};
    uint64_t read = 0;
    ASSERT_TRUE(accessor.Read(8, buffer, read));
    EXPECT_EQ(std::string(buffer, read), "f");
    ASSERT_TRUE(accessor.ReadAt(1, 4, buffer, read));
    EXPECT_EQ(std::string(buffer, read), "bXYe");
    EXPECT_TRUE(accessor.SetSize(3));
    EXPECT_EQ(accessor.GetSize(), 3u);
    EXPECT_FALSE(accessor.Seek(-10, FileSeekOrigin::Begin));
    EXPECT_TRUE(accessor.Close());
    EXPECT_EQ(FileSystemTestSupport::ReadWholeFile(path), "abX");
}
