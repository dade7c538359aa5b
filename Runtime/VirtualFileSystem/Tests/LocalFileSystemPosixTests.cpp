/*
 * Runs LocalFileSystemPosix against real files in a private temporary folder and checks the
 * results with plain POSIX calls, so that the handler is not its own witness. Some tests go
 * through a FileAccessor, which closes its file when its scope ends; others bind a FileEntry to a
 * handler and call the handler directly, and then the test itself must close what it opened.
 * Failures are read from the entry's last error. The file system's current directory and HOME are
 * shared by the whole process, so tests that change them put them back.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/file.h>
#include <vector>

using FileSystemTestSupport::IsFolder;
using FileSystemTestSupport::PassesUnprivileged;
using FileSystemTestSupport::PathExists;
using FileSystemTestSupport::ReadWholeFile;
using FileSystemTestSupport::ScopedCurrentDirectory;
using FileSystemTestSupport::TemporaryFolder;
using FileSystemTestSupport::WriteWholeFile;

namespace LocalFileSystemPosixTests
{
// Depends on Read returning false once no bytes are left. A read error ends the loop in the same
// way, so the caller sees it as shorter text.
std::string ReadAll(FileAccessor& accessor)
{
    std::string text;
    char buffer[64];
    uint64_t read = 0;
    while (accessor.Read(sizeof(buffer), buffer, read))
        text.append(buffer, read);
    return text;
}

// Gives the paths relative to folder, sorted, because a directory is listed in no fixed order.
// Each path must begin with folder, given without a trailing "/"; substr throws if a path is
// shorter than the skipped part.
std::vector<std::string> Names(const FileList& list, const char* folder)
{
    std::vector<std::string> names;
    // The extra 1 is the "/" after the folder: for "/tmp/q" the skip is 7, and "/tmp/q/a/b"
    // becomes "a/b".
    const size_t skip = strlen(folder) + 1;
    for (size_t i = 0; i < list.size(); ++i)
        names.push_back(std::string(list[i].path).substr(skip));
    std::sort(names.begin(), names.end());
    return names;
}

// A local handler of its own, so the tests do not depend on what the process's one caches.
struct LocalFixture
{
    LocalFileSystemPosix handler;
    TemporaryFolder folder;
    FileEntry Entry(const char* name)
    {
        // The path is absolute, so neither the process's working directory nor the file system's
        // current directory affects these entries.
        FileEntry entry((folder / name).c_str());
        handler.BindEntry(entry);
        return entry;
    }
};
} // namespace LocalFileSystemPosixTests

using LocalFileSystemPosixTests::LocalFixture;
using LocalFileSystemPosixTests::Names;
using LocalFileSystemPosixTests::ReadAll;

TEST(LocalFileSystemPosix, OpensEachModeWithItsCreateTruncateAndAppendRules)
{
    TemporaryFolder folder;
    const std::string path = folder / "modes.txt";
    uint64_t written = 0;
    {
        // Each accessor has its own scope, so its file is closed before the next mode opens the
        // same path or ReadWholeFile checks it.
        FileAccessor missing;
        EXPECT_FALSE(missing.Open(path.c_str(), FileOpenMode::Read));
        EXPECT_EQ(missing.GetEntry().GetLastError(), FileSystemError::NotFound);
    }
    {
        FileAccessor create; // read-write creates a missing file
        ASSERT_TRUE(create.Open(path.c_str(), FileOpenMode::ReadWrite));
        ASSERT_TRUE(create.Write(5, "hello", written));
    }
    {
        FileAccessor keep; // read-write keeps what is there
        ASSERT_TRUE(keep.Open(path.c_str(), FileOpenMode::ReadWrite));
        EXPECT_EQ(ReadAll(keep), "hello");
    }
    {
        FileAccessor append; // append writes after the old contents
        ASSERT_TRUE(append.Open(path.c_str(), FileOpenMode::Append));
        // The position already stands at the old end, after the 5 bytes of "hello", before
        // anything is written.
        EXPECT_EQ(append.GetPosition(), 5u);
        ASSERT_TRUE(append.Write(6, " world", written));
    }
    EXPECT_EQ(ReadWholeFile(path), "hello world");
    {
        FileAccessor truncate; // write truncates
        ASSERT_TRUE(truncate.Open(path.c_str(), FileOpenMode::Write));
        ASSERT_TRUE(truncate.Write(3, "new", written));
    }
    EXPECT_EQ(ReadWholeFile(path), "new");
    {
        FileAccessor appendNew; // append creates a missing file
        ASSERT_TRUE(appendNew.Open((folder / "appended").c_str(), FileOpenMode::Append));
    }
    EXPECT_TRUE(PathExists(folder / "appended"));
}

TEST(LocalFileSystemPosix, ReportsEndOfFileAsAFailedReadOfZeroBytes)
{
    TemporaryFolder folder;
    const std::string path = folder / "short";
    ASSERT_TRUE(WriteWholeFile(path, "ab"));
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(path.c_str(), FileOpenMode::Read));
    char buffer[4];
    uint64_t read = 0;
    // Asking for 4 bytes of a 2-byte file is a short read and still succeeds; only the next call,
    // which finds nothing, fails.
    ASSERT_TRUE(accessor.Read(4, buffer, read));
    EXPECT_EQ(read, 2u);
    // A value the call could not leave by chance: the 0 below shows that a failing read still sets
    // its count.
    read = 9;
    EXPECT_FALSE(accessor.Read(4, buffer, read));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(accessor.GetEntry().GetLastError(), FileSystemError::None); // the end is no error
    read = 9;
    EXPECT_FALSE(accessor.ReadAt(100, 4, buffer, read));
    EXPECT_EQ(read, 0u);
}

TEST(LocalFileSystemPosix, MapsSystemErrorsToFileSystemErrors)
{
    LocalFixture f;
    ASSERT_TRUE(WriteWholeFile(f.folder / "file", "x"));
    ASSERT_EQ(mkdir((f.folder / "dir").c_str(), 0755), 0);

    struct Case
    {
        const char* name;
        FileOpenMode mode;
        FileSystemError error;
    };
    // Write and Append could create a missing file, but not the folders above it, so
    // "missing/child" gives NotFound even in Write mode.
    const Case cases[] = {
        {"missing", FileOpenMode::Read, FileSystemError::NotFound},
        {"missing/child", FileOpenMode::Write, FileSystemError::NotFound},
        {"file/child", FileOpenMode::Read, FileSystemError::Failed}, // ENOTDIR: a file where a folder should be
        {"dir", FileOpenMode::Write, FileSystemError::Failed},       // EISDIR: a folder where a file should be
        {"dir", FileOpenMode::Append, FileSystemError::Failed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " mode " << static_cast<int>(c.mode));
        FileEntry entry = f.Entry(c.name);
        // The handler is called without a FileAccessor, so nothing closes the entry on its own.
        // Even a failed Open leaves a cell in it that Close has to free.
        EXPECT_FALSE(f.handler.Open(entry, c.mode, 0));
        EXPECT_EQ(entry.GetLastError(), c.error);
        EXPECT_TRUE(f.handler.Close(entry)); // the -1 cell is freed, nothing else to close
        EXPECT_EQ(entry.GetOpenHandle(), nullptr);
    }

    FileEntry existing = f.Entry("dir");
    EXPECT_FALSE(f.handler.CreateDirectory(existing));
    EXPECT_EQ(existing.GetLastError(), FileSystemError::AlreadyExists);
    FileEntry dirAsFile = f.Entry("dir");
    ASSERT_TRUE(f.handler.Open(dirAsFile, FileOpenMode::Read, 0)); // a folder opens for reading...
    char byte;
    uint64_t read = 1;
    EXPECT_FALSE(f.handler.Read(dirAsFile, 1, &byte, read)); // ...but reads fail cleanly
    EXPECT_EQ(dirAsFile.GetLastError(), FileSystemError::Failed);
    EXPECT_TRUE(f.handler.Close(dirAsFile));
}

TEST(LocalFileSystemPosix, DeniesAccessToUnreadableFilesWithoutRootsRights)
{
    TemporaryFolder folder;
    // mkdtemp makes the folder with mode 0700. Without this change another user would be stopped
    // at the folder itself, and the refusals below would say nothing about the file's own
    // permission bits.
    ASSERT_EQ(chmod(folder.Path(), 0755), 0);
    const std::string secret = folder / "secret";
    ASSERT_TRUE(WriteWholeFile(secret, "private"));
    // Readable by its owner only. The user that PassesUnprivileged switches to is neither the
    // owner nor helped by the group bits.
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    const std::string locked = folder / "locked-dir";
    ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);

    // Under root the check runs in a forked child, where a failed EXPECT would not reach this
    // process. The lambda therefore reports through its return value, which comes back as the
    // child's exit status.
    EXPECT_TRUE(PassesUnprivileged(
        [&]
        {
            LocalFileSystemPosix handler;
            FileEntry entry(secret.c_str());
            handler.BindEntry(entry);
            const bool refused =
                !handler.Open(entry, FileOpenMode::Read, 0) && entry.GetLastError() == FileSystemError::AccessDenied;
            // Frees what the refused Open left in the entry.
            handler.Close(entry);
            FileEntry inside((locked + "/new").c_str());
            handler.BindEntry(inside);
            const bool createRefused =
                !handler.CreateDirectory(inside) && inside.GetLastError() == FileSystemError::AccessDenied;
            return refused && createRefused;
        }));
    EXPECT_EQ(ReadWholeFile(secret), "private"); // nothing lost
}

TEST(LocalFileSystemPosix, PassesRelativeAndDotDotPathsToTheSystemAsGiven)
{
    TemporaryFolder folder;
    ASSERT_EQ(mkdir((folder / "a").c_str(), 0755), 0);
    ASSERT_TRUE(WriteWholeFile(folder / "b.txt", "dotdot"));
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open((folder / "a/../b.txt").c_str(), FileOpenMode::Read));
    EXPECT_STREQ(accessor.GetEntry().GetPath(), (folder / "a/../b.txt").c_str());
    EXPECT_EQ(ReadAll(accessor), "dotdot");

    // Relative paths are the process's business (its working directory), not the file system's
    // current directory: that one is only for ToAbsolutePath.
    ScopedCurrentDirectory current(folder.Path());
    // The entry is given no handler by hand, so Exists depends on how a relative path is resolved
    // for it.
    FileEntry relative("b.txt");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // Compares with what really lies in the working directory rather than expecting false, so the
    // result holds wherever the tests are started.
    EXPECT_EQ(relative.Exists(), PathExists(std::string(cwd) + "/b.txt"));
    EXPECT_EQ(GetFileSystem().ToAbsolutePath("b.txt"), (folder / "b.txt").c_str());
}

TEST(LocalFileSystemPosix, FindsParentDirectoryByTheLastSeparator)
{
    LocalFileSystemPosix handler;
    struct Case
    {
        const char* path;
        bool found;
        const char* parent;
    };
    // Trailing separators are dropped before the last one is looked for, so "/a/b//" gives "/a".
    // "/a" has a parent, the empty string, while "///" has no name left and gives none.
    // Backslashes count as separators and come out as "/".
    const Case cases[] = {
        {"a/b/", true, "a"},      {"a/b", true, "a"},          {"/a", true, ""},       {"name", false, "unchanged"},
        {"a\\b\\c", true, "a/b"}, {"///", false, "unchanged"}, {"/a/b//", true, "/a"}, {"", false, "unchanged"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The starting text shows that the output is left alone when no parent is found.
        core::string parent("unchanged");
        EXPECT_EQ(handler.GetParentDirectory(c.path, parent), c.found);
        EXPECT_EQ(parent, c.parent);
    }
}

TEST(LocalFileSystemPosix, MakesPathsAbsoluteAgainstCurrentDirectoryAndHome)
{
    LocalFileSystemPosix handler;
    ScopedCurrentDirectory current("/data");
    // Taken from the handler, so the expected paths follow the home directory of whoever runs the
    // test.
    const core::string home = handler.GetHomeDirectory();
    struct Case
    {
        const char* path;
        core::string absolute;
    };
    // An empty path gives the current directory itself, with no "/" added at the end.
    const Case cases[] = {
        {"x", core::string("/data/x")}, {"/abs/x", core::string("/abs/x")}, {"~", home},
        {"~/docs", home + "/docs"},     {"~docs", home + "docs"}, // the rest follows the home directory directly
        {"", core::string("/data")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(handler.ToAbsolutePath(c.path), c.absolute);
    }
    EXPECT_TRUE(handler.IsAbsolutePath("/x"));
    EXPECT_FALSE(handler.IsAbsolutePath("x"));
    EXPECT_FALSE(handler.IsAbsolutePath(""));
    EXPECT_TRUE(handler.ResolvesRelativePaths("x"));
    EXPECT_TRUE(handler.HandlesPath("anything:/at/all"));
    EXPECT_STREQ(handler.GetName(), "Local");
}

TEST(LocalFileSystemPosix, DeletesFoldersRecursivelyButOnlyTheLinkOfALinkedFolder)
{
    LocalFixture f;
    // Lies beside the tree, not in it, so its file can be lost only if the deletion follows the
    // link inside the tree.
    const std::string target = f.folder / "target";
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    ASSERT_TRUE(WriteWholeFile(target + "/keep.txt", "keep"));
    const std::string tree = f.folder / "tree";
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((tree + "/sub").c_str(), 0755), 0);
    // A hidden file two levels down: were it skipped, "sub" would not be empty and neither it nor
    // the tree could be removed.
    ASSERT_TRUE(WriteWholeFile(tree + "/sub/.hidden", "h"));
    ASSERT_TRUE(WriteWholeFile(tree + "/file", "f"));
    ASSERT_EQ(symlink(target.c_str(), (tree + "/link").c_str()), 0);

    FileEntry nonEmpty = f.Entry("tree");
    // Without the recursive flag a folder that still has contents is refused and nothing in it is
    // touched.
    EXPECT_FALSE(f.handler.Delete(nonEmpty, false));
    EXPECT_TRUE(IsFolder(tree));

    FileEntry entry = f.Entry("tree");
    EXPECT_TRUE(f.handler.Delete(entry, true));
    EXPECT_FALSE(PathExists(tree));
    EXPECT_EQ(ReadWholeFile(target + "/keep.txt"), "keep"); // the linked folder keeps its contents

    // A link to a folder given directly is unlinked, never emptied.
    ASSERT_EQ(symlink(target.c_str(), (f.folder / "direct").c_str()), 0);
    FileEntry direct = f.Entry("direct");
    EXPECT_TRUE(f.handler.Delete(direct, true));
    EXPECT_FALSE(PathExists(f.folder / "direct"));
    EXPECT_TRUE(PathExists(target + "/keep.txt"));

    FileEntry missing = f.Entry("missing");
    EXPECT_FALSE(f.handler.Delete(missing, true));
    EXPECT_EQ(missing.GetLastError(), FileSystemError::NotFound);
    EXPECT_TRUE(f.handler.DeleteRecursive(missing)); // the interface default reports success
}

TEST(LocalFileSystemPosix, LocksWithoutWaitingAndReleasesOnlyWhatItHolds)
{
    LocalFixture f;
    ASSERT_TRUE(WriteWholeFile(f.folder / "lock", "l"));

    FileEntry never = f.Entry("lock");
    EXPECT_FALSE(f.handler.Lock(never, FileLockKind::Release)); // never locked

    // This entry holds the exclusive lock until its Release below, and the refusals in between
    // depend on it.
    FileEntry first = f.Entry("lock");
    ASSERT_TRUE(f.handler.Lock(first, FileLockKind::Exclusive));
    EXPECT_NE(first.GetOpenHandle(), nullptr); // stays open while locked

    // flock conflicts between open file descriptions, so a second entry of this process stands in
    // for another process.
    FileEntry second = f.Entry("lock");
    EXPECT_FALSE(f.handler.Lock(second, FileLockKind::Exclusive));
    EXPECT_EQ(second.GetOpenHandle(), nullptr); // left closed
    EXPECT_FALSE(f.handler.Lock(second, FileLockKind::Shared));
    // The answer is about the file, not about the entry that asks: second holds no lock itself.
    EXPECT_TRUE(f.handler.IsLocked(second));

    EXPECT_TRUE(f.handler.Lock(first, FileLockKind::Release));
    EXPECT_EQ(first.GetOpenHandle(), nullptr);
    EXPECT_FALSE(f.handler.IsLocked(second));

    // Shared locks can be held side by side, so the second request succeeds while the first is
    // still held.
    FileEntry sharedA = f.Entry("lock");
    FileEntry sharedB = f.Entry("lock");
    EXPECT_TRUE(f.handler.Lock(sharedA, FileLockKind::Shared));
    EXPECT_TRUE(f.handler.Lock(sharedB, FileLockKind::Shared));
    EXPECT_TRUE(f.handler.Lock(sharedA, FileLockKind::Release));
    EXPECT_TRUE(f.handler.Lock(sharedB, FileLockKind::Release));

    // A file the caller opened stays open when its lock is refused.
    FileEntry holder = f.Entry("lock");
    ASSERT_TRUE(f.handler.Lock(holder, FileLockKind::Exclusive));
    FileEntry opened = f.Entry("lock");
    // Opening works although holder has the exclusive lock, because flock is advisory and
    // conflicts only with other flock requests.
    ASSERT_TRUE(f.handler.Open(opened, FileOpenMode::Read, 0));
    EXPECT_FALSE(f.handler.Lock(opened, FileLockKind::Exclusive));
    EXPECT_NE(opened.GetOpenHandle(), nullptr);
    // The refused lock left this file open, so it has to be closed here; the holder's lock is
    // released separately.
    f.handler.Close(opened);
    f.handler.Lock(holder, FileLockKind::Release);
}

TEST(LocalFileSystemPosix, SeesALockAnywhereBelowAFolder)
{
    LocalFixture f;
    const std::string deep = f.folder / "outer/inner";
    ASSERT_EQ(mkdir((f.folder / "outer").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    ASSERT_TRUE(WriteWholeFile(deep + "/file", "x"));

    // Asked once before the lock is taken, so the later true must come from the lock and not from
    // the folder itself.
    FileEntry outer = f.Entry("outer");
    EXPECT_FALSE(f.handler.IsLocked(outer));
    FileEntry file = f.Entry("outer/inner/file");
    // The lock sits two levels below "outer", so looking at the folder's direct children would not
    // find it.
    ASSERT_TRUE(f.handler.Lock(file, FileLockKind::Exclusive));
    // The current directory differs from the process's working directory: the answer must not.
    ScopedCurrentDirectory current(f.folder.Path());
    EXPECT_TRUE(f.handler.IsLocked(outer));
    f.handler.Lock(file, FileLockKind::Release);
    EXPECT_FALSE(f.handler.IsLocked(outer));
    FileEntry missing = f.Entry("missing");
    EXPECT_FALSE(f.handler.IsLocked(missing));
}

TEST(LocalFileSystemPosix, SkipsItemsAsTheEnumerationOptionsSay)
{
    LocalFixture f;
    // The names sit on the edges of the rules: "data.TMP" shows that the temporary extension
    // matches in upper case, "ok.tmpx" that a longer extension does not count.
    for (const char* file : {"plain.txt", ".hidden", "CVS", "backup~", "data.TMP", "ok.tmpx"})
        ASSERT_TRUE(WriteWholeFile(f.folder / file, "12345"));
    // "stash.tmp" is a folder with the temporary extension, and ".git" is both hidden and a
    // special name, so the file rules and the folder rules can be told apart.
    for (const char* dir : {"folder", ".git", "stash.tmp"})
        ASSERT_EQ(mkdir((f.folder / dir).c_str(), 0755), 0);
    // Missing from the lists below because the enumeration is not recursive.
    ASSERT_TRUE(WriteWholeFile(f.folder / "folder/inner", "1"));

    struct Case
    {
        uint32_t options;
        std::vector<std::string> names;
    };
    // The expected names are in the byte order that Names sorts by: "." first, then upper case,
    // then lower case. Hidden and visible items are separate choices, so skipping visible files
    // keeps ".hidden" and skipping visible folders keeps ".git".
    const Case cases[] = {
        {kEnumerateAll,
         {".git", ".hidden", "CVS", "backup~", "data.TMP", "folder", "ok.tmpx", "plain.txt", "stash.tmp"}},
        {kEnumerateSkipHiddenFiles,
         {".git", "CVS", "backup~", "data.TMP", "folder", "ok.tmpx", "plain.txt", "stash.tmp"}},
        {kEnumerateSkipHiddenDirectories,
         {".hidden", "CVS", "backup~", "data.TMP", "folder", "ok.tmpx", "plain.txt", "stash.tmp"}},
        {kEnumerateSkipVisibleFiles, {".git", ".hidden", "folder", "stash.tmp"}},
        {kEnumerateSkipVisibleDirectories, {".git", ".hidden", "CVS", "backup~", "data.TMP", "ok.tmpx", "plain.txt"}},
        {kEnumerateSkipSpecialNames, {"data.TMP", "folder", "ok.tmpx", "plain.txt", "stash.tmp"}},
        {kEnumerateSkipTemporaryFiles, // a folder with the extension stays
         {".git", ".hidden", "CVS", "backup~", "folder", "ok.tmpx", "plain.txt", "stash.tmp"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "options 0x" << std::hex << c.options);
        FileList list(kMemDynamicArray);
        uint64_t total = 0;
        ASSERT_TRUE(f.handler.Enumerate(f.folder.Path(), list, false, total, c.options));
        EXPECT_EQ(Names(list, f.folder.Path()), c.names);
        // The total belongs to size mode; a listing leaves it alone although the files have
        // contents.
        EXPECT_EQ(total, 0u);
    }
}

TEST(LocalFileSystemPosix, EnumeratesRecursivelyWithFolderRecordsBeforeTheirContents)
{
    LocalFixture f;
    ASSERT_EQ(mkdir((f.folder / "a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((f.folder / "a/b").c_str(), 0755), 0);
    ASSERT_TRUE(WriteWholeFile(f.folder / "a/b/leaf", "leaf!"));
    ASSERT_TRUE(WriteWholeFile(f.folder / "top", "12"));
    // A relative link target is resolved from the link's own folder, so "link" leads to "top" here
    // whatever the working directory is.
    ASSERT_EQ(symlink("top", (f.folder / "link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (f.folder / "dangling").c_str()), 0);

    // A trailing "/" on the folder gives the same paths.
    const std::string withSlash = std::string(f.folder.Path()) + "/";
    FileList list(kMemDynamicArray);
    uint64_t total = 0;
    ASSERT_TRUE(f.handler.Enumerate(withSlash.c_str(), list, true, total, kEnumerateAll));
    EXPECT_EQ(Names(list, f.folder.Path()),
              (std::vector<std::string>{"a", "a/b", "a/b/leaf", "dangling", "link", "top"}));
    // Names sorts its result and so hides the order of the records. The positions are taken from
    // the list itself to check that a folder comes before what it contains.
    int folderIndex = -1, childIndex = -1;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const std::string path = list[i].path;
        if (path == f.folder / "a/b")
        {
            folderIndex = static_cast<int>(i);
            EXPECT_TRUE(list[i].isDirectory);
        }
        if (path == f.folder / "a/b/leaf")
            childIndex = static_cast<int>(i);
        if (path == f.folder / "link")
        {
            EXPECT_TRUE(list[i].isSymbolicLink);
            EXPECT_FALSE(list[i].isDirectory);
            EXPECT_GT(list[i].lastModified, 0);
        }
        if (path == f.folder / "dangling")
        {
            EXPECT_TRUE(list[i].isSymbolicLink);
            EXPECT_EQ(list[i].lastModified, 0); // no time to read behind a dangling link
        }
    }
    EXPECT_LT(folderIndex, childIndex);

    // Size mode adds the sizes of the files found and appends nothing.
    FileList none(kMemDynamicArray);
    total = 0;
    ASSERT_TRUE(f.handler.Enumerate(f.folder.Path(), none, true, total, kEnumerateSizeOnly));
    EXPECT_EQ(none.size(), 0u);
    // The dangling link has no file behind it and adds nothing to the sum.
    EXPECT_EQ(total, 5u + 2u + 2u); // leaf, top, and the link to top
    total = 0;
    ASSERT_TRUE(f.handler.Enumerate(f.folder.Path(), none, false, total, kEnumerateSizeOnly));
    // Without recursion only "top" and the link to it count, 2 + 2; "leaf" lies two levels down.
    EXPECT_EQ(total, 4u);

    // Both a missing path and a path that names a file are refused, since neither is a folder to
    // list.
    EXPECT_FALSE(f.handler.Enumerate((f.folder / "missing").c_str(), list, true, total, kEnumerateAll));
    EXPECT_FALSE(f.handler.Enumerate((f.folder / "top").c_str(), list, true, total, kEnumerateAll));
}

TEST(LocalFileSystemPosix, LeavesOutItemsWhosePathARecordCannotHold)
{
    LocalFixture f;
    // Nest folders until the full path passes the record's capacity.
    std::string path = f.folder.Path();
    // 200 characters stay below the usual limit of 255 for one name, so it is the length of the
    // whole path that matters here.
    const std::string component(200, 'n');
    std::vector<std::string> levels;
    // Each level adds a "/" and 200 characters. The test is made on the next length, so a
    // 30-character folder gives 231, 432 and so on, and the paths in levels still fit into a
    // record.
    while (path.size() + 1 + component.size() <= FileEntry::kMaxPathLength)
    {
        path += "/" + component;
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        levels.push_back(path);
    }
    // One level more than fits. The system can still create it, but a record cannot hold its path.
    const std::string tooLong = path + "/" + component;
    ASSERT_EQ(mkdir(tooLong.c_str(), 0755), 0);

    FileList list(kMemDynamicArray);
    uint64_t total = 0;
    // Leaving out an item is not a failure: the enumeration still returns true.
    ASSERT_TRUE(f.handler.Enumerate(f.folder.Path(), list, true, total, kEnumerateAll));
    // Each nested folder holds just the next one, so there is one record per level and none for
    // the folder that is too long.
    EXPECT_EQ(list.size(), levels.size());
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_LE(strlen(list[i].path), FileEntry::kMaxPathLength);

    // The folder that cannot be named stays, so its parent is not removed either; nothing is cut.
    FileEntry top(levels.front().c_str());
    // Deletion works from the bottom up, so one folder that cannot be removed keeps its whole
    // chain of parents in place and the call returns false.
    EXPECT_FALSE(f.handler.Delete(top, true));
    EXPECT_TRUE(IsFolder(tooLong));
    rmdir(tooLong.c_str());
}

TEST(LocalFileSystemPosix, CopiesContentsAndPermissionsWithinTheHandler)
{
    LocalFixture f;
    // The pattern repeats every 23 bytes, which does not divide a power-of-two block size. A block
    // copied twice or to the wrong place would change the contents: 4096 leaves a remainder of 2,
    // so the next block starts with 'c', not 'a'.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 23);
    ASSERT_TRUE(WriteWholeFile(f.folder / "big", big));
    // Set with chmod, because the mode a new file gets depends on the process's umask.
    ASSERT_EQ(chmod((f.folder / "big").c_str(), 0640), 0);
    ASSERT_TRUE(WriteWholeFile(f.folder / "empty", ""));
    ASSERT_EQ(chmod((f.folder / "empty").c_str(), 0600), 0);

    FileEntry source = f.Entry("big");
    FileEntry destination = f.Entry("big-copy");
    ASSERT_TRUE(f.handler.Copy(source, destination));
    EXPECT_EQ(ReadWholeFile(f.folder / "big-copy"), big);
    struct stat info;
    ASSERT_EQ(stat((f.folder / "big-copy").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // With no bytes to copy, the destination must still be created and given the source's
    // permissions.
    FileEntry emptySource = f.Entry("empty");
    FileEntry emptyCopy = f.Entry("empty-copy");
    ASSERT_TRUE(f.handler.Copy(emptySource, emptyCopy));
    EXPECT_EQ(ReadWholeFile(f.folder / "empty-copy"), "");
    ASSERT_EQ(stat((f.folder / "empty-copy").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    FileEntry missing = f.Entry("missing");
    FileEntry nowhere = f.Entry("nowhere");
    EXPECT_FALSE(f.handler.Copy(missing, nowhere));
    // The failure is recorded in the entry it concerns: the source here, the destination in the
    // missing-folder case below.
    EXPECT_EQ(missing.GetLastError(), FileSystemError::NotFound);
    EXPECT_FALSE(PathExists(f.folder / "nowhere"));

    // Onto itself (also through another spelling of the path): refused, the data stays.
    FileEntry self = f.Entry("big");
    // The two path strings differ but name the same file, so comparing the strings would not
    // notice it. Truncating the destination would then destroy the source.
    FileEntry sameFile = f.Entry("./big");
    EXPECT_FALSE(f.handler.Copy(self, sameFile));
    EXPECT_EQ(ReadWholeFile(f.folder / "big"), big);

    FileEntry intoMissingFolder = f.Entry("no-folder/copy");
    EXPECT_FALSE(f.handler.Copy(source, intoMissingFolder));
    EXPECT_EQ(intoMissingFolder.GetLastError(), FileSystemError::NotFound);
}

TEST(LocalFileSystemPosix, MovesByRenameResolvingRelativePaths)
{
    LocalFixture f;
    ASSERT_TRUE(WriteWholeFile(f.folder / "from", "moving"));
    ScopedCurrentDirectory current(f.folder.Path());
    // The entries keep bare names, so finding the files depends on Move resolving them against the
    // scoped current directory rather than the process's working directory.
    FileEntry source("from");
    FileEntry destination("to");
    f.handler.BindEntry(source);
    f.handler.BindEntry(destination);
    ASSERT_TRUE(f.handler.Move(source, destination));
    EXPECT_EQ(source.GetLastError(), FileSystemError::None);
    EXPECT_EQ(ReadWholeFile(f.folder / "to"), "moving");
    EXPECT_FALSE(PathExists(f.folder / "from"));

    FileEntry gone("from");
    f.handler.BindEntry(gone);
    // The destination exists from the first move; the failed rename must leave it as it was.
    EXPECT_FALSE(f.handler.Move(gone, destination));
    EXPECT_EQ(gone.GetLastError(), FileSystemError::NotFound);
    EXPECT_EQ(ReadWholeFile(f.folder / "to"), "moving");
}

TEST(LocalFileSystemPosix, ReadsAndChangesFileAttributes)
{
    LocalFixture f;
    ASSERT_TRUE(WriteWholeFile(f.folder / "file", "12345"));
    FileEntry file = f.Entry("file");
    FileEntry missing = f.Entry("missing");

    EXPECT_EQ(f.handler.GetSize(file), 5u);
    EXPECT_EQ(f.handler.GetSize(missing), 0u);
    // Sets the size by path, without opening the entry first; shrinking from 5 to 2 keeps the
    // first two bytes.
    EXPECT_TRUE(f.handler.SetSize(file, 2));
    EXPECT_EQ(ReadWholeFile(f.folder / "file"), "12");
    EXPECT_FALSE(f.handler.SetSize(missing, 2));

    EXPECT_FALSE(f.handler.IsReadOnly(file));
    EXPECT_TRUE(f.handler.SetReadOnly(file, true));
    EXPECT_TRUE(f.handler.IsReadOnly(file));
    // Taking the flag off again shows that the change works in both directions.
    EXPECT_TRUE(f.handler.SetReadOnly(file, false));
    EXPECT_FALSE(f.handler.IsReadOnly(file));
    EXPECT_FALSE(f.handler.SetReadOnly(missing, true));
    EXPECT_EQ(missing.GetLastError(), FileSystemError::NotFound);

    // 2001-09-09 01:46:40 UTC, POSIX 1000000000: whole seconds survive the round trip.
    const int64_t ticks = 1000000000LL * 10000000LL + 621355968000000000LL;
    // A tick is 100 nanoseconds, so the added 1234567 ticks are about 0.12 seconds. That part is
    // dropped, and the value read back is ticks itself.
    EXPECT_TRUE(f.handler.SetLastModified(file, ticks + 1234567));
    EXPECT_EQ(f.handler.GetLastModified(file), ticks);
    EXPECT_EQ(f.handler.GetLastModified(missing), 0);
    EXPECT_TRUE(f.handler.Touch(file));
    // Touch uses the present time, which lies after the 2001 time set above, so no exact value is
    // needed.
    EXPECT_GT(f.handler.GetLastModified(file), ticks);
    EXPECT_FALSE(f.handler.Touch(missing));

    EXPECT_TRUE(f.handler.Exists(file));
    EXPECT_FALSE(f.handler.Exists(missing));
    EXPECT_TRUE(f.handler.ExistsForFlags(file, 0));
    EXPECT_FALSE(f.handler.ExistsForFlags(file, 1));
    EXPECT_FALSE(f.handler.TestFlag4(file));
    EXPECT_TRUE(f.handler.SetFlags(file, 3, 3)); // nothing to mark on a plain POSIX system
    EXPECT_TRUE(f.handler.GetEntryValue128(file).IsZero());
    EXPECT_FALSE(f.handler.ReservedEntryOperation(file));
    EXPECT_EQ(file.GetLastError(), FileSystemError::NotSupported);

    core::string location;
    // The offset starts at 9 to show that it is written. The size must come out as 2, since
    // SetSize cut the file earlier in this test.
    uint64_t offset = 9, size = 0;
    ASSERT_TRUE(f.handler.GetFileLocation(file, location, offset, size));
    EXPECT_EQ(location, file.GetPath());
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 2u);
    EXPECT_FALSE(f.handler.GetFileLocation(missing, location, offset, size));
}

TEST(LocalFileSystemPosix, CreatesFilesAndFoldersOnlyWhereNothingExists)
{
    LocalFixture f;
    FileEntry file = f.Entry("new-file");
    EXPECT_TRUE(f.handler.CreateFile(file));
    EXPECT_EQ(ReadWholeFile(f.folder / "new-file"), "");
    // Gives the file contents that a truncating create would destroy, so the refusal below can be
    // told from a silent overwrite.
    ASSERT_TRUE(WriteWholeFile(f.folder / "new-file", "data"));
    EXPECT_FALSE(f.handler.CreateFile(file)); // existing: refused, contents kept
    EXPECT_EQ(ReadWholeFile(f.folder / "new-file"), "data");
    FileEntry inMissing = f.Entry("missing/new-file");
    EXPECT_FALSE(f.handler.CreateFile(inMissing));

    FileEntry folder = f.Entry("new-folder");
    EXPECT_TRUE(f.handler.CreateDirectory(folder));
    EXPECT_EQ(folder.GetLastError(), FileSystemError::None);
    EXPECT_TRUE(f.handler.IsDirectory(folder));
    EXPECT_FALSE(f.handler.IsDirectory(file));
    // One call makes one folder: "a" does not exist, so "a/b" fails with NotFound instead of
    // creating both.
    FileEntry twoLevels = f.Entry("a/b");
    EXPECT_FALSE(f.handler.CreateDirectory(twoLevels));
    EXPECT_EQ(twoLevels.GetLastError(), FileSystemError::NotFound);
}

TEST(LocalFileSystemPosix, ResolvesSymbolicLinksIntoARealPath)
{
    LocalFixture f;
    ASSERT_TRUE(WriteWholeFile(f.folder / "real", "r"));
    ASSERT_EQ(symlink((f.folder / "real").c_str(), (f.folder / "alias").c_str()), 0);
    FileEntry alias = f.Entry("alias");
    EXPECT_TRUE(f.handler.IsSymbolicLink(alias));
    FileEntry resolved;
    ASSERT_TRUE(f.handler.GetRealPath(alias, resolved));
    // The expected path also goes through realpath, because the temporary folder may itself lie
    // behind a link.
    char expected[4096];
    ASSERT_NE(realpath((f.folder / "real").c_str(), expected), nullptr);
    EXPECT_STREQ(resolved.GetPath(), expected);
    // The result comes back with a handler, so it can be used for path operations right away.
    EXPECT_NE(resolved.GetHandler(), nullptr);

    FileEntry missing = f.Entry("missing");
    EXPECT_FALSE(f.handler.GetRealPath(missing, resolved));
    EXPECT_EQ(missing.GetLastError(), FileSystemError::NotFound);
}

TEST(LocalFileSystemPosix, ReportsFreeSpaceAndPrintsWhenStatvfsFails)
{
    LocalFileSystemPosix handler;
    uint64_t bytes = 0;
    EXPECT_TRUE(handler.GetFreeSpace("/tmp", bytes));
    EXPECT_GT(bytes, 0u);

    // Created after the successful call, so the captured text belongs to the failing one. errno 2
    // is ENOENT, for a path that does not exist.
    LogCapture capture;
    EXPECT_FALSE(handler.GetFreeSpace("/no/such/volume", bytes));
    EXPECT_EQ(capture.GetConsoleText(), core::string("statvfs failed with errno=2; path was /no/such/volume\n"));
}

TEST(LocalFileSystemPosix, CreatesTheUserConfigFolderUnderHomeOnce)
{
    TemporaryFolder home;
    const char* savedHome = getenv("HOME");
    // Copied before setenv runs, since the text behind the getenv pointer may change with the
    // environment. Afterwards savedHome is compared with null and not read.
    const std::string restore = savedHome != nullptr ? savedHome : "";
    setenv("HOME", home.Path(), 1);
    {
        // The scope ends the handler and the log capture before HOME is put back.
        LocalFileSystemPosix handler;
        const std::string expected = home / ".config/quarn3d";
        LogCapture capture;
        EXPECT_EQ(handler.GetUserConfigFolder(), expected.c_str());
        EXPECT_TRUE(IsFolder(expected)); // made with the missing ".config" above it
        struct stat info;
        ASSERT_EQ(stat(expected.c_str(), &info), 0);
        // Open to the owner alone, unlike the 0755 used for ordinary folders in these tests.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(capture.GetConsoleText(), core::string(("Creating user config folder: " + expected + "\n").c_str()));
        // Empties the capture, so the next check sees only what the second call prints.
        capture.Clear();
        EXPECT_EQ(handler.GetUserConfigFolder(), expected.c_str());
        EXPECT_TRUE(capture.GetConsoleText().empty()); // there already: no message

        // The library folder is the config folder itself, and the caches folder is made below it
        // on request.
        EXPECT_EQ(handler.GetLibraryFolder(), expected.c_str());
        EXPECT_EQ(handler.GetCachesFolder(), (expected + "/Caches").c_str());
        EXPECT_TRUE(IsFolder(expected + "/Caches"));

        // Without a home directory there is nothing to build the path on: both folders come back
        // empty and no creation message is printed.
        setenv("HOME", "", 1);
        capture.Clear();
        EXPECT_TRUE(handler.GetUserConfigFolder().empty());
        EXPECT_TRUE(handler.GetCachesFolder().empty());
        EXPECT_TRUE(capture.GetConsoleText().empty());
    }
    // An unset HOME is not the same as an empty one, so a variable that was missing at the start
    // is removed again rather than set to "".
    if (savedHome != nullptr)
        setenv("HOME", restore.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(LocalFileSystemPosix, DerivesDeviceFoldersFromTheProgramPath)
{
    LocalFileSystemPosix handler;
    EXPECT_EQ(handler.GetProgramPath(), ""); // nothing sets the plain POSIX program path
    EXPECT_EQ(handler.GetProgramContentsPath(), handler.GetProgramPath());
    // With an empty program path the data folder stays a relative "Data", without a "/" in front,
    // and the managed folder is built on it.
    EXPECT_EQ(handler.GetDataFolder(), "Data");
    EXPECT_EQ(handler.GetManagedFolder(), "Data/Managed");
    EXPECT_EQ(handler.ReservedFolder(), "");
    EXPECT_EQ(handler.GetLastErrorText(), "");
    EXPECT_EQ(handler.ReservedCount(), 0u);
}
