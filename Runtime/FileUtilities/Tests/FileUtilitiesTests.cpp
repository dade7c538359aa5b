/*
 * Checks the path-based file functions against real files and folders, set up with the test
 * helpers and plain POSIX calls so that the expected state does not depend on the functions under
 * test alone. Tests that touch the disk work in their own TemporaryFolder and pass absolute paths
 * built from it. Where relative paths matter, a ScopedCurrentDirectory changes the file system's
 * current directory for the rest of its scope. A LogCapture is read where silence or the exact
 * console text is part of the expected result.
 */
#include "Runtime/FileUtilities/FileUtilities.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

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

namespace FileUtilitiesTests
{
// Copies the names in the set's own order, so comparing the result with a literal list checks the
// sorting as well as the content.
std::vector<std::string> AsVector(const FileNameSet& names)
{
    std::vector<std::string> result;
    for (const core::string& name : names)
        result.push_back(name.c_str());
    return result;
}
} // namespace FileUtilitiesTests

using FileUtilitiesTests::AsVector;

TEST(FileUtilities, TellsFilesFromFoldersWhenTestingPaths)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder / "file", "12345"));
    ASSERT_EQ(mkdir((folder / "dir").c_str(), 0755), 0);
    struct Case
    {
        std::string path;
        bool file;
        bool directory;
        bool either;
        uint64_t length;
    };
    // The last row looks below a regular file. Nothing can exist there, so it has to give the same
    // answers as a missing path.
    const Case cases[] = {
        {folder / "file", true, false, true, 5},
        {folder / "dir", false, true, true, 4096},
        {folder / "missing", false, false, false, 0},
        {folder / "file/child", false, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsFileCreated(c.path.c_str()), c.file);
        EXPECT_EQ(IsDirectoryCreated(c.path.c_str()), c.directory);
        EXPECT_EQ(IsFileOrDirectoryCreated(c.path.c_str()), c.either);
        // The size reported for a folder depends on the disk's file system, so the 4096 in the
        // folder row is not compared.
        if (!c.directory)
        {
            EXPECT_EQ(GetFileLength(c.path.c_str()), c.length);
        }
    }
    // An empty path must not be resolved to the current directory, which does exist. A null
    // pointer has to give the same answer.
    EXPECT_FALSE(IsFileOrDirectoryCreated(""));
    EXPECT_FALSE(IsFileOrDirectoryCreated(static_cast<const char*>(nullptr)));

    // Relative paths are tested against the file system's current directory.
    ScopedCurrentDirectory current(folder.Path());
    EXPECT_TRUE(IsFileCreated("file"));
    EXPECT_TRUE(IsDirectoryCreated(core::string("dir")));
    EXPECT_EQ(ToAbsolutePath("dir"), (folder / "dir").c_str());
    EXPECT_TRUE(IsAbsoluteFilePath("/x"));
    EXPECT_FALSE(IsAbsoluteFilePath("x"));
}

TEST(FileUtilities, CreatesOneFolderAndAcceptsOneThatExists)
{
    TemporaryFolder folder;
    LogCapture capture;
    EXPECT_TRUE(CreateDirectory((folder / "new").c_str()));
    EXPECT_TRUE(IsFolder(folder / "new"));
    EXPECT_TRUE(CreateDirectory((folder / "new").c_str())); // exists: true, nothing created
    ASSERT_TRUE(WriteWholeFile(folder / "file", "keep"));
    EXPECT_FALSE(CreateDirectory((folder / "file").c_str())); // a file is in the way: no message
    EXPECT_EQ(ReadWholeFile(folder / "file"), "keep");
    // The capture began before the first call, so this covers the success, the repeat and the
    // refusal caused by the file.
    EXPECT_TRUE(capture.GetConsoleText().empty());
}

TEST(FileUtilities, PrintsWhyCreatingAFolderFailed)
{
    TemporaryFolder folder;
    ScopedCurrentDirectory current(folder.Path());
    LogCapture capture;
    EXPECT_FALSE(CreateDirectory("missing/child"));
    // The call passes a relative path, but the message shows it made absolute. The reason between
    // "failed:" and the bracket is empty, which leaves two spaces in a row.
    const std::string expected =
        "CreateDirectory '" + (folder / "missing/child") + "' failed:  (current dir: " + folder.Path() + ")\n";
    EXPECT_EQ(capture.GetConsoleText(), core::string(expected.c_str()));
}

TEST(FileUtilities, CreatesMissingParentsTopDown)
{
    TemporaryFolder folder;
    const std::string deep = folder / "a/b/c";
    EXPECT_TRUE(CreateDirectoryRecursive(deep.c_str()));
    EXPECT_TRUE(IsFolder(folder / "a"));
    EXPECT_TRUE(IsFolder(folder / "a/b"));
    EXPECT_TRUE(IsFolder(deep));
    // Running it again over a complete chain of folders must succeed too.
    EXPECT_TRUE(CreateDirectoryRecursive(deep.c_str()));

    ASSERT_TRUE(WriteWholeFile(folder / "blocker", "x"));
    LogCapture capture;
    // The parent "blocker" is a file, so the chain cannot be built and nothing may appear below
    // it.
    EXPECT_FALSE(CreateDirectoryRecursive((folder / "blocker/x/y").c_str()));
    EXPECT_FALSE(PathExists(folder / "blocker/x"));

    // A relative path: parents are created below the file system's current directory.
    ScopedCurrentDirectory current(folder.Path());
    EXPECT_TRUE(CreateDirectoryRecursive("rel/one/two"));
    EXPECT_TRUE(IsFolder(folder / "rel/one/two"));
}

TEST(FileUtilities, CreatesFoldersOnlyWhenMissing)
{
    TemporaryFolder folder;
    LogCapture capture;
    EXPECT_TRUE(CreateDirectoryIfMissing((folder / "x").c_str(), false));
    EXPECT_TRUE(CreateDirectoryIfMissing((folder / "x").c_str(), false));
    // Without recursion the missing parent "y" makes this fail. The same path succeeds below once
    // recursion is allowed.
    EXPECT_FALSE(CreateDirectoryIfMissing((folder / "y/z").c_str(), false));
    EXPECT_TRUE(capture.GetConsoleText().empty()); // silent without recursion
    EXPECT_TRUE(CreateDirectoryIfMissing((folder / "y/z").c_str(), true));
    EXPECT_TRUE(IsFolder(folder / "y/z"));
    ASSERT_TRUE(WriteWholeFile(folder / "file", "f"));
    // Recursion does not help when a file already has the name; the file is not replaced by a
    // folder.
    EXPECT_FALSE(CreateDirectoryIfMissing((folder / "file").c_str(), true));
}

TEST(FileUtilities, EnsuresFilesExistWithoutTouchingTheirContents)
{
    TemporaryFolder folder;
    EXPECT_TRUE(EnsureFileExists((folder / "new").c_str()));
    EXPECT_EQ(ReadWholeFile(folder / "new"), "");
    // The file gets content between the two calls, since an empty file could not show whether the
    // second call had truncated it.
    ASSERT_TRUE(WriteWholeFile(folder / "new", "kept"));
    EXPECT_TRUE(EnsureFileExists((folder / "new").c_str()));
    EXPECT_EQ(ReadWholeFile(folder / "new"), "kept");
    ASSERT_EQ(mkdir((folder / "dir").c_str(), 0755), 0);
    EXPECT_FALSE(EnsureFileExists((folder / "dir").c_str()));
    // Missing parent folders are not created for the file.
    EXPECT_FALSE(EnsureFileExists((folder / "missing/new").c_str()));
}

TEST(FileUtilities, DeletesFilesAndFolderTrees)
{
    TemporaryFolder folder;
    ASSERT_TRUE(CreateDirectoryRecursive((folder / "tree/sub").c_str()));
    ASSERT_TRUE(WriteWholeFile(folder / "tree/sub/file", "x"));
    ASSERT_TRUE(WriteWholeFile(folder / "single", "x"));

    EXPECT_FALSE(DeleteIfExists((folder / "missing").c_str(), true));
    // The refused deletion must also leave the contents in place, which the next check confirms
    // through the subfolder.
    EXPECT_FALSE(DeleteIfExists((folder / "tree").c_str(), false)); // not empty
    EXPECT_TRUE(IsFolder(folder / "tree/sub"));
    EXPECT_TRUE(DeleteIfExists((folder / "single").c_str(), false));
    EXPECT_FALSE(PathExists(folder / "single"));
    // This function takes no recursion flag and removes a filled tree in one call. Repeating it
    // fails, because nothing is left to delete.
    EXPECT_TRUE(DeleteFileOrDirectory((folder / "tree").c_str()));
    EXPECT_FALSE(PathExists(folder / "tree"));
    EXPECT_FALSE(DeleteFileOrDirectory((folder / "tree").c_str()));
}

TEST(FileUtilities, ReadsWholeFilesAndLeavesTheStringAloneOnFailure)
{
    TemporaryFolder folder;
    // The content is large enough to make a chunked read likely to need several rounds. The single
    // 'A' makes one place distinct, so the comparison also notices bytes of the right number in
    // the wrong place.
    std::string big(300000, 'z');
    big[12345] = 'A';
    ASSERT_TRUE(WriteWholeFile(folder / "big", big));
    ASSERT_TRUE(WriteWholeFile(folder / "empty", ""));

    core::string text("previous");
    EXPECT_TRUE(ReadStringFromFile(text, (folder / "big").c_str()));
    // The string is built from pointer and size, so a wrong length is noticed and not only wrong
    // text.
    EXPECT_EQ(std::string(text.c_str(), text.size()), big);

    text = "previous";
    EXPECT_FALSE(ReadStringFromFile(text, (folder / "missing").c_str()));
    EXPECT_EQ(text, "previous");

    // The string still holds "previous" here, so success on an empty file must replace the old
    // text with nothing.
    EXPECT_TRUE(ReadStringFromFile(text, (folder / "empty").c_str()));
    EXPECT_TRUE(text.empty());

    // A folder where a file is expected: it opens, the read fails, the string is emptied.
    ASSERT_EQ(mkdir((folder / "dir").c_str(), 0755), 0);
    text = "previous";
    EXPECT_FALSE(ReadStringFromFile(text, (folder / "dir").c_str()));
    EXPECT_TRUE(text.empty());
}

TEST(FileUtilities, RefusesToReadUnreadableFilesWithoutRootsRights)
{
    TemporaryFolder folder;
    // The folder itself must be open to other users, so that the refusal comes from the file's
    // 0600 mode and not from the path to it.
    ASSERT_EQ(chmod(folder.Path(), 0755), 0);
    const std::string secret = folder / "secret";
    ASSERT_TRUE(WriteWholeFile(secret, "secret"));
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    // Root passes over permission bits, so the checks have to run without its rights to see a
    // refusal at all.
    EXPECT_TRUE(PassesUnprivileged(
        [&]
        {
            core::string text("untouched");
            char buffer[4];
            FileEntry entry(secret.c_str());
            FileAccessor accessor;
            // The accessor is opened directly as well, because the path functions return only
            // false and keep the reason to themselves. The error is read from the accessor's entry
            // after the failed open.
            const bool denied = !accessor.Open(entry, FileOpenMode::Read) &&
                                accessor.GetEntry().GetLastError() == FileSystemError::AccessDenied;
            return !ReadStringFromFile(text, secret.c_str()) && text == "untouched" &&
                   !ReadFromFile(secret.c_str(), buffer, 0, 4) && denied;
        }));
}

TEST(FileUtilities, ReadsAPieceOfAFileAtAPosition)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder / "data", "0123456789"));
    char buffer[4] = {};
    EXPECT_TRUE(ReadFromFile((folder / "data").c_str(), buffer, 6, 4));
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // Only "89" is left at position 8, so two of the four bytes arrive and the call still returns
    // true.
    EXPECT_TRUE(ReadFromFile((folder / "data").c_str(), buffer, 8, 4)); // short: not checked
    // Position 10 is the end of the ten bytes. With nothing to read the call fails, unlike the
    // short read above.
    EXPECT_FALSE(ReadFromFile((folder / "data").c_str(), buffer, 10, 4));
    EXPECT_FALSE(ReadFromFile((folder / "missing").c_str(), buffer, 0, 4));
}

TEST(FileUtilities, ListsFolderContentsSortedAndNamedAsAsked)
{
    TemporaryFolder folder;
    ASSERT_TRUE(CreateDirectoryRecursive((folder / "list/sub").c_str()));
    const std::string list = folder / "list";
    // "sub/deep" lies one level further down and must not appear in any listing, as only direct
    // contents are returned.
    for (const char* name : {"b", "a", "B", ".hidden", "sub/deep"})
        ASSERT_TRUE(WriteWholeFile(list + "/" + name, "x"));

    FileNameSet full;
    EXPECT_TRUE(GetFolderContentsAtPath(list.c_str(), kEnumerateAll, full, FolderContentsNaming::FullPath));
    // Byte order puts '.' (0x2E) before 'B' (0x42) and that before 'a' (0x61), so capitals come
    // ahead of small letters.
    EXPECT_EQ(AsVector(full),
              (std::vector<std::string>{list + "/.hidden", list + "/B", list + "/a", list + "/b", list + "/sub"}));

    FileNameSet prefixed;
    // The prefix is given without a trailing "/", yet the expected names do not begin with one.
    // The option also drops ".hidden".
    GetFolderContentsAtPath(list.c_str(), kEnumerateSkipHiddenFiles, prefixed, FolderContentsNaming::RelativeToPrefix,
                            list.c_str());
    EXPECT_EQ(AsVector(prefixed), (std::vector<std::string>{"B", "a", "b", "sub"}));

    {
        // Inside the current directory the names are relative to it, without a leading "/".
        ScopedCurrentDirectory current(folder.Path());
        FileNameSet relative;
        GetFolderContentsAtPath("list", kEnumerateSkipHiddenFiles, relative,
                                FolderContentsNaming::RelativeToCurrentDirectory);
        EXPECT_EQ(AsVector(relative), (std::vector<std::string>{"list/B", "list/a", "list/b", "list/sub"}));
    }
    {
        // A current directory that is only a text prefix of the folder's name is no parent of it.
        ScopedCurrentDirectory current((folder / "li").c_str());
        FileNameSet unrelated;
        GetFolderContentsAtPath(list.c_str(), kEnumerateSkipHiddenFiles, unrelated,
                                FolderContentsNaming::RelativeToCurrentDirectory);
        // Cutting "li" off as plain text would turn ".../list/a" into "st/a". The whole path must
        // stay because the match does not end at a folder boundary.
        EXPECT_EQ(unrelated.count(core::string((list + "/a").c_str())), 1u);
    }
    {
        // Without a current directory the paths stay whole (a cut "/" would make them relative).
        ScopedCurrentDirectory current("");
        FileNameSet whole;
        GetFolderContentsAtPath(list.c_str(), kEnumerateSkipHiddenFiles, whole,
                                FolderContentsNaming::RelativeToCurrentDirectory);
        EXPECT_EQ(whole.count(core::string((list + "/a").c_str())), 1u);
    }

    // Repeated names stay single; a missing folder or an unknown naming adds nothing and succeeds.
    EXPECT_TRUE(GetFolderContentsAtPath(list.c_str(), kEnumerateAll, full, FolderContentsNaming::FullPath));
    EXPECT_EQ(full.size(), 5u);
    FileNameSet none;
    EXPECT_TRUE(
        GetFolderContentsAtPath((folder / "missing").c_str(), kEnumerateAll, none, FolderContentsNaming::FullPath));
    // The value 7 matches none of the enumerators.
    EXPECT_TRUE(GetFolderContentsAtPath(list.c_str(), kEnumerateAll, none, static_cast<FolderContentsNaming>(7)));
    EXPECT_TRUE(none.empty());
}

TEST(FileUtilities, SeesFilesLockedByAnotherOpenFile)
{
    TemporaryFolder folder;
    ASSERT_TRUE(CreateDirectoryRecursive((folder / "dir/sub").c_str()));
    const std::string path = folder / "dir/sub/file";
    ASSERT_TRUE(WriteWholeFile(path, "x"));
    EXPECT_FALSE(IsFileLocked(path.c_str()));
    EXPECT_FALSE(IsFileLocked((folder / "dir").c_str()));
    const int descriptor = open(path.c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // An flock lock belongs to the open file description, so another descriptor opened in this
    // same process still conflicts with it.
    ASSERT_EQ(flock(descriptor, LOCK_EX), 0);
    EXPECT_TRUE(IsFileLocked(path.c_str()));
    // A folder counts as locked when a file anywhere below it is; here the file is two levels
    // down.
    EXPECT_TRUE(IsFileLocked((folder / "dir").c_str()));
    // Closing the only descriptor gives up the lock, so the folder must read as unlocked right
    // away.
    close(descriptor);
    EXPECT_FALSE(IsFileLocked((folder / "dir").c_str()));
    EXPECT_FALSE(IsFileLocked((folder / "missing").c_str()));
}

TEST(FileUtilities, SetsFileFlagsThroughTheFilesHandler)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder / "file", "x"));
    EXPECT_TRUE(SetFileFlags((folder / "file").c_str(), 1, 0)); // does not act: success
    EXPECT_FALSE(SetFileFlags((folder / "missing").c_str(), 3, 3));
}

TEST(FileUtilities, ForwardsProgramPathsToTheFileSystem)
{
    EXPECT_EQ(GetProgramPath(), GetFileSystem().GetProgramPath());
    EXPECT_EQ(GetProgramFolder(), GetFileSystem().GetProgramFolder());
    // Without this check, two empty strings would pass the comparisons above.
    EXPECT_FALSE(GetProgramPath().empty());
}
