/*
 * Tests FileEntry, which pairs a path with the handler that serves it, together with the helpers
 * FileNameOfPath and LockEntry. The cases cover how a path is stored, what an entry without a
 * handler answers, and what is carried over when an entry is copied. The last one checks that an
 * open file passes from an entry to an accessor with a single owner. Fake handlers and temporary
 * files take the place of real mounts.
 */
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntryOperations.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <string>

using FileSystemTestSupport::FakeHandler;
using FileSystemTestSupport::TemporaryFolder;

TEST(FileEntry, TurnsBackslashesIntoSlashesWhenPathIsSet)
{
    FileEntry entry("dir\\sub\\name.txt");
    EXPECT_STREQ(entry.GetPath(), "dir/sub/name.txt");
    // No mounted prefix matches this path, so it falls to the root handler.
    EXPECT_EQ(entry.GetHandler(), GetFileSystem().GetRootHandler());
    EXPECT_EQ(entry.GetOpenHandle(), nullptr);
    EXPECT_EQ(entry.GetLastError(), FileSystemError::None);
}

TEST(FileEntry, HoldsPathsUpToCapacityAndRefusesLongerOnes)
{
    // The slash and kMaxPathLength - 1 letters make exactly kMaxPathLength characters, the longest
    // path that still fits.
    const std::string longest = "/" + std::string(FileEntry::kMaxPathLength - 1, 'p');
    FileEntry fits(longest.c_str());
    EXPECT_EQ(strlen(fits.GetPath()), FileEntry::kMaxPathLength);
    EXPECT_NE(fits.GetHandler(), nullptr);

    // One more character cannot be held; cutting it would name another file.
    const std::string tooLong = longest + "q";
    FileEntry refused(tooLong.c_str());
    // A refused path leaves the entry empty and without a handler, so later calls such as
    // Delete(true) have nothing to act on. The error code is what tells it from an entry that was
    // never given a path.
    EXPECT_STREQ(refused.GetPath(), "");
    EXPECT_EQ(refused.GetHandler(), nullptr);
    EXPECT_EQ(refused.GetLastError(), FileSystemError::Failed);
    EXPECT_FALSE(refused.Exists());
    EXPECT_FALSE(refused.Delete(true));
    FileAccessor accessor;
    EXPECT_FALSE(accessor.Open(tooLong.c_str(), FileOpenMode::Write));
}

TEST(FileEntry, AnswersFalseOrZeroToEverythingWhenItHasNoHandler)
{
    FileEntry empty;
    FileEntry other;
    core::string path;
    uint64_t offset = 1, size = 1;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.Exists());
    EXPECT_FALSE(empty.IsDirectory());
    EXPECT_FALSE(empty.IsExistingDirectory());
    EXPECT_FALSE(empty.IsSymbolicLink());
    EXPECT_FALSE(empty.IsReadOnly());
    EXPECT_FALSE(empty.IsLocked());
    EXPECT_FALSE(empty.TestFlag4());
    EXPECT_FALSE(empty.SetFlags(1, 1));
    EXPECT_FALSE(empty.CreateFile());
    EXPECT_FALSE(empty.CreateDirectory());
    EXPECT_FALSE(empty.Delete(false));
    EXPECT_FALSE(empty.DeleteRecursive());
    EXPECT_FALSE(empty.GetRealPath(other));
    EXPECT_FALSE(empty.Lock(FileLockKind::Exclusive));
    EXPECT_FALSE(empty.SetReadOnly(true));
    EXPECT_FALSE(empty.Copy(other));
    EXPECT_FALSE(empty.Move(other));
    EXPECT_FALSE(empty.ExistsForFlags(0));
    EXPECT_FALSE(empty.GetFileLocation(path, offset, size));
    EXPECT_FALSE(empty.Touch());
    EXPECT_FALSE(empty.SetLastModified(1));
    EXPECT_FALSE(empty.ReservedEntryOperation());
    EXPECT_FALSE(empty.ReservedEntryQuery(0));
    EXPECT_EQ(empty.GetLastModified(), 0);
    EXPECT_EQ(empty.GetSize(), 0u);
    // Null, not an empty string: callers must check before using the name. FileNameOfPath, given
    // an empty path, answers an empty string instead.
    EXPECT_EQ(empty.GetFileName(), nullptr);
    EXPECT_TRUE(empty.GetEntryValue128().IsZero());
}

TEST(FileEntry, CopiesPathAndHandlerButNeitherOpenHandleNorLastError)
{
    VirtualFileSystem& fs = GetFileSystem();
    FakeHandler fake("copy-test:/");
    ASSERT_TRUE(fs.Mount(&fake));
    {
        FileEntry original("copy-test:/file");
        // Any non-null pointer will do as a marker here; it stands for no open file. It is taken
        // out again at the end of the block, before the entry is destroyed.
        original.SetOpenHandle(&fake);
        original.SetLastError(FileSystemError::NotFound);

        FileEntry copy(original);
        EXPECT_STREQ(copy.GetPath(), "copy-test:/file");
        EXPECT_EQ(copy.GetHandler(), &fake);
        EXPECT_EQ(copy.GetAccessor(), &fake);
        // Sharing the handle would give one open file two owners, and both would release it.
        EXPECT_EQ(copy.GetOpenHandle(), nullptr);
        EXPECT_EQ(copy.GetLastError(), FileSystemError::None);

        // Assigning over an entry lets its old handler release it first.
        const int releasesBefore = fake.releaseCount;
        FileEntry local("/tmp/elsewhere");
        copy = local;
        // Counted against releasesBefore, so that releases made earlier in the test do not matter.
        // The assignment itself must cause exactly one.
        EXPECT_EQ(fake.releaseCount, releasesBefore + 1);
        EXPECT_EQ(copy.GetHandler(), fs.GetRootHandler());
        original.SetOpenHandle(nullptr);
    }
    // The block above has ended, so no entry refers to the fake handler any more when it is
    // unmounted.
    EXPECT_TRUE(fs.Unmount(&fake));
}

TEST(FileEntry, FindsFileNameAfterLastSeparator)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    // A backslash separates only when the path has no slash: "a/b\c" gives "b\c", whereas
    // "dir\name" gives "name". A path that ends in a separator has an empty name, not a null one.
    const Case cases[] = {{"dir/name", "name"}, {"dir\\name", "name"}, {"name", "name"}, {"a/b\\c", "b\\c"},
                          {"a\\b/c", "c"},      {"dir/", ""},          {"/", ""},        {"", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(FileNameOfPath(c.path), c.name);
    }
    EXPECT_EQ(FileNameOfPath(nullptr), nullptr);
}

TEST(FileEntry, LockEntryHandsTheLockedFileToTheAccessor)
{
    TemporaryFolder folder;
    const std::string path = folder / "locked";
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, "x"));
    {
        FileEntry entry(path.c_str());
        FileAccessor holder;
        ASSERT_TRUE(LockEntry(entry, FileLockKind::Exclusive, &holder));
        // The handle has moved to the holder, so destroying or reusing entry cannot close the file
        // and drop the lock.
        EXPECT_EQ(entry.GetOpenHandle(), nullptr); // one owner per open file
        EXPECT_NE(holder.GetEntry().GetOpenHandle(), nullptr);

        FileEntry other(path.c_str());
        EXPECT_TRUE(other.IsLocked());
        // The lock also holds against a second entry in the same process, until the holder is
        // closed.
        EXPECT_FALSE(other.Lock(FileLockKind::Exclusive));
        EXPECT_TRUE(holder.Close());
        EXPECT_FALSE(other.IsLocked());
    }
    FileEntry missing;
    EXPECT_FALSE(LockEntry(missing, FileLockKind::Exclusive, nullptr));
}
