/*
 * Exercises the in-memory file system through entries, accessors and direct handler calls: path
 * lookup, listing, copy, move, deletion, open modes and write locks. The fixture mounts a new
 * handler for each test, so no file carries over from one test to the next. Tests set up nodes
 * with WriteFile and CreateDirectory, act on them, then compare contents through ReadFile and
 * whole listings through Listed. Where an operation must be refused, the checks after it often
 * confirm that the files involved are unchanged.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/Tests/MemoryFileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace MemoryFileSystemTests
{
using namespace MemoryFileTestSupport;

// Returns the listed paths sorted, with "/" added to directories, so a test can compare a complete
// listing whatever order Enumerate uses. The sort is by byte value: "Scratch.TMP" comes before
// "a.txt".
std::vector<std::string> Listed(MemoryFileSystem& memory, const char* path, bool recursive, uint32_t options = 0)
{
    FileList list(kMemDynamicArray);
    // A start value other than zero also exposes a handler that resets the total to 0.
    uint64_t total = 77;
    EXPECT_TRUE(memory.Enumerate(path, list, recursive, total, options));
    EXPECT_EQ(total, 77u); // size mode is not provided: the total is never touched
    std::vector<std::string> paths;
    for (size_t i = 0; i < list.size(); ++i)
        paths.push_back(std::string(list[i].path) + (list[i].isDirectory ? "/" : ""));
    std::sort(paths.begin(), paths.end());
    return paths;
}

using MemoryFileSystemTest = MountedMemoryFileSystem;
} // namespace MemoryFileSystemTests

using namespace MemoryFileSystemTests;

TEST_F(MemoryFileSystemTest, FindsPathsInAnyLetterCaseWhenCreatedInOne)
{
    ASSERT_TRUE(WriteFile("mem:/Dir/File.bin", "contents"));
    FileEntry lower("mem:/dir/file.bin");
    // Shows that the process's file system routed the path to the fixture's handler, so the later
    // checks really test it.
    EXPECT_EQ(lower.GetHandler(), &m_Memory);
    EXPECT_TRUE(lower.Exists());
    EXPECT_EQ(ReadFile("mem:/dir/FILE.BIN"), "contents");
    EXPECT_EQ(ReadFile("mem:/Dir/File.bin/"), "contents"); // one trailing "/" is dropped

    // Listed as the creator wrote it.
    EXPECT_EQ(Listed(m_Memory, "mem:/", true), std::vector<std::string>{"mem:/Dir/File.bin"});
    // A query without the mount point gets its results without it too.
    EXPECT_EQ(Listed(m_Memory, "", true), std::vector<std::string>{"Dir/File.bin"});
    // The key that nodes are found by is lower case and has neither the mount point nor the
    // slashes around the path, which is why the differently written paths above meet at one node.
    EXPECT_EQ(m_Memory.KeyOfPath("mem://Dir/File.bin/"), "dir/file.bin");
}

TEST_F(MemoryFileSystemTest, ClaimsPathsWhenMountPointOccursAnywhere)
{
    struct Case
    {
        const char* path;
        bool handled;
        bool absolute;
    };
    // "/data/mem:/a" is handled because "mem:" occurs inside it, but it is not absolute because it
    // does not start there. "MEM:/a" fails both: the mount point is matched by exact case, unlike
    // the names after it.
    const Case cases[] = {{"mem:/a", true, true},  {"mem:", true, true}, {"/data/mem:/a", true, false},
                          {"mem/a", false, false}, {"", false, false},   {"MEM:/a", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_Memory.HandlesPath(c.path), c.handled);
        EXPECT_EQ(m_Memory.IsAbsolutePath(c.path), c.absolute);
    }
    EXPECT_EQ(m_Memory.GetMountPoint(), "mem:");
    EXPECT_EQ(m_Memory.ToAbsolutePath("a/b"), "mem:/a/b");
    EXPECT_STREQ(m_Memory.GetName(), "Memory");
    EXPECT_FALSE(m_Memory.ResolvesRelativePaths("a"));
}

TEST_F(MemoryFileSystemTest, ReportsAlreadyExistsWhenCreatingExistingDirectory)
{
    FileEntry directory("mem:/Assets");
    ASSERT_TRUE(directory.CreateDirectory());
    EXPECT_EQ(directory.GetLastError(), FileSystemError::None);
    EXPECT_TRUE(directory.IsDirectory());
    EXPECT_TRUE(directory.IsExistingDirectory());

    // Other letter case and a trailing slash still reach the node made as "mem:/Assets", so this
    // create must fail.
    FileEntry again("mem:/assets/");
    EXPECT_FALSE(again.CreateDirectory());
    EXPECT_EQ(again.GetLastError(), FileSystemError::AlreadyExists);

    // Nodes are flat: a file needs no parent directory.
    EXPECT_TRUE(WriteFile("mem:/missing/parent/file.txt", "x"));
    FileEntry parent("mem:/missing/parent");
    EXPECT_FALSE(parent.Exists());
    core::string parentPath;
    // The result says whether the parent has a node, not whether a parent path could be formed:
    // the path is filled in here although the call returns false.
    EXPECT_FALSE(m_Memory.GetParentDirectory("mem:/missing/parent/file.txt", parentPath));
    EXPECT_EQ(parentPath, "mem:/missing/parent");
    EXPECT_TRUE(m_Memory.GetParentDirectory("mem:/assets/x", parentPath));

    FileEntry file("mem:/new.txt");
    EXPECT_TRUE(file.CreateFile());
    // The second create finds the node made by the first and must not report success.
    EXPECT_FALSE(file.CreateFile());
    EXPECT_FALSE(file.IsDirectory());
    EXPECT_EQ(file.GetSize(), 0u);
}

TEST_F(MemoryFileSystemTest, DeletesDirectoryContentsOnlyWhenRecursive)
{
    FileEntry dir("mem:/dir");
    ASSERT_TRUE(dir.CreateDirectory());
    ASSERT_TRUE(WriteFile("mem:/dir/a.txt", "a"));
    ASSERT_TRUE(WriteFile("mem:/dir/sub/b.txt", "b"));
    // Siblings whose names only begin with the directory's name sort around its contents.
    ASSERT_TRUE(WriteFile("mem:/dir-x.txt", "sibling"));
    // In byte order "-" comes before "/" and "/" before "x", so "dir-x.txt" falls between "dir"
    // and "dir/a.txt", and "dirx/c.txt" falls after "dir/sub/b.txt". A delete that matched the
    // bare prefix "dir", or stopped at the first path not below it, would fail here.
    ASSERT_TRUE(WriteFile("mem:/dirx/c.txt", "sibling"));

    EXPECT_FALSE(dir.Delete(false));
    // The five are the directory, its two files and the two siblings: a refused delete has removed
    // nothing.
    EXPECT_EQ(Listed(m_Memory, "mem:/", true).size(), 5u);

    EXPECT_TRUE(dir.Delete(true));
    EXPECT_EQ(Listed(m_Memory, "mem:/", true), (std::vector<std::string>{"mem:/dir-x.txt", "mem:/dirx/c.txt"}));

    FileEntry empty("mem:/dirx2");
    ASSERT_TRUE(empty.CreateDirectory());
    ASSERT_TRUE(WriteFile("mem:/dirx2-notes", "sibling"));
    EXPECT_TRUE(empty.Delete(false)); // a sibling is not content

    // The root cannot be deleted even recursively, and deleting a path without a node is a failure
    // rather than a silent success.
    FileEntry root("mem:/");
    EXPECT_FALSE(root.Delete(true));
    FileEntry missing("mem:/nothing");
    EXPECT_FALSE(missing.Delete(true));
    EXPECT_FALSE(m_Memory.DeleteRecursive(missing));
}

TEST_F(MemoryFileSystemTest, KeepsSourceAndCopyApartWhenEitherIsWritten)
{
    ASSERT_TRUE(WriteFile("mem:/source.bin", "source"));
    FileEntry source("mem:/source.bin");
    FileEntry copy("mem:/copy.bin");
    ASSERT_TRUE(source.Copy(copy));
    EXPECT_EQ(ReadFile("mem:/copy.bin"), "source");

    // The copy is written first, to check the separation from its side. The loop below then writes
    // the source.
    ASSERT_TRUE(WriteFile("mem:/copy.bin", "changed copy"));
    EXPECT_EQ(ReadFile("mem:/source.bin"), "source");
    EXPECT_EQ(ReadFile("mem:/copy.bin"), "changed copy");

    // Writing through the source, in every writing mode, leaves the copies as they were copied.
    const FileOpenMode modes[] = {FileOpenMode::Write, FileOpenMode::ReadWrite, FileOpenMode::Append};
    for (FileOpenMode mode : modes)
    {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
        // Each pass starts from the same text, because the previous mode changed the source. The
        // copies below then replace those of the pass before.
        ASSERT_TRUE(WriteFile("mem:/source.bin", "source"));
        FileEntry first("mem:/first.bin");
        FileEntry second("mem:/second.bin");
        ASSERT_TRUE(source.Copy(first));
        ASSERT_TRUE(source.Copy(second));
        FileAccessor writer;
        ASSERT_TRUE(writer.Open("mem:/source.bin", mode)); // Write truncates: only the source
        uint64_t written = 0;
        ASSERT_TRUE(writer.Write(3, "new", written));
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(ReadFile("mem:/first.bin"), "source");
        EXPECT_EQ(ReadFile("mem:/second.bin"), "source");
        // The three modes give "new", "newrce" and "sourcenew", so a single inequality covers
        // them.
        EXPECT_NE(ReadFile("mem:/source.bin"), "source");
    }
}

TEST_F(MemoryFileSystemTest, RefusesCopyWhenSourceIsNoClosedFile)
{
    FileEntry dir("mem:/dir");
    ASSERT_TRUE(dir.CreateDirectory());
    FileEntry missing("mem:/missing");
    FileEntry destination("mem:/destination");
    EXPECT_FALSE(dir.Copy(destination));
    EXPECT_FALSE(missing.Copy(destination));
    // Neither refused copy may leave an empty destination node behind.
    EXPECT_FALSE(destination.Exists());

    ASSERT_TRUE(WriteFile("mem:/busy", "busy"));
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/busy", FileOpenMode::Append));
    FileEntry busy("mem:/busy");
    // A source open for writing is refused even though the writer has written nothing yet.
    EXPECT_FALSE(busy.Copy(destination));
    FileEntry root("mem:/");
    // Closing first removes the write lock, so the next refusal can only come from the destination
    // being the root.
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(busy.Copy(root)); // the root stays a directory
    EXPECT_TRUE(root.IsDirectory());
    // Copying a file onto itself succeeds and must keep the contents, whereas moving one onto
    // itself fails.
    EXPECT_TRUE(busy.Copy(busy));
    EXPECT_EQ(ReadFile("mem:/busy"), "busy");
}

TEST_F(MemoryFileSystemTest, RefusesCopyWhenDestinationIsDirectoryOrOpenForWriting)
{
    ASSERT_TRUE(WriteFile("mem:/source", "source"));
    ASSERT_TRUE(WriteFile("mem:/dir/child", "child"));
    FileEntry source("mem:/source");
    FileEntry dir("mem:/dir");
    // Succeeds although "mem:/dir/child" already exists, since writing the child made no node for
    // "mem:/dir".
    ASSERT_TRUE(dir.CreateDirectory());
    EXPECT_FALSE(source.Copy(dir));
    EXPECT_TRUE(dir.IsDirectory());
    EXPECT_EQ(Listed(m_Memory, "mem:/dir", false), (std::vector<std::string>{"mem:/dir/child"}));

    // The writer's later writes must land in the file, not in data the copy took away.
    ASSERT_TRUE(WriteFile("mem:/busy", "old"));
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/busy", FileOpenMode::Append));
    FileEntry busy("mem:/busy");
    EXPECT_FALSE(source.Copy(busy));
    uint64_t written = 0;
    // This write uses the accessor opened before the refused copy: had the node's data been
    // swapped, the text would be lost.
    ASSERT_TRUE(writer.Write(4, " new", written));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(ReadFile("mem:/busy"), "old new");

    // A file open only for reading may be replaced: its reader keeps what it opened.
    FileAccessor reader;
    ASSERT_TRUE(reader.Open("mem:/busy", FileOpenMode::Read));
    EXPECT_TRUE(source.Copy(busy));
    char buffer[16] = {};
    // Asking for 16 bytes of a 7-byte file still succeeds with what is there, and the zero-filled
    // buffer ends the string for the comparison.
    ASSERT_TRUE(reader.Read(sizeof(buffer), buffer, written));
    EXPECT_STREQ(buffer, "old new");
    EXPECT_EQ(ReadFile("mem:/busy"), "source");
}

TEST_F(MemoryFileSystemTest, ReplacesFileButNotDirectoryWhenMovedOnto)
{
    ASSERT_TRUE(WriteFile("mem:/a.txt", "from a"));
    ASSERT_TRUE(WriteFile("mem:/b.txt", "old b"));
    FileEntry a("mem:/a.txt");
    FileEntry b("mem:/b.txt");
    ASSERT_TRUE(a.Move(b));
    // A move leaves no node at the old path, so "a" is free to serve as the destination of the
    // refused moves below.
    EXPECT_FALSE(a.Exists());
    EXPECT_EQ(ReadFile("mem:/b.txt"), "from a");

    FileEntry dir("mem:/dir");
    ASSERT_TRUE(dir.CreateDirectory());
    EXPECT_FALSE(b.Move(dir));
    EXPECT_EQ(ReadFile("mem:/b.txt"), "from a");
    FileEntry missing("mem:/missing");
    EXPECT_FALSE(missing.Move(a));
    EXPECT_FALSE(b.Move(b));
    FileEntry root("mem:/");
    EXPECT_FALSE(root.Move(a));
}

TEST_F(MemoryFileSystemTest, MovesWholeTreeWithItsLetterCaseWhenDirectoryIsMoved)
{
    FileEntry tree("mem:/Tree");
    ASSERT_TRUE(tree.CreateDirectory());
    ASSERT_TRUE(WriteFile("mem:/Tree/One.txt", "one"));
    ASSERT_TRUE(WriteFile("mem:/Tree/Sub/Two.txt", "two"));
    ASSERT_TRUE(WriteFile("mem:/Tree-sibling", "stays"));
    FileEntry flags("mem:/Tree/One.txt");
    // The second argument holds the bits to set and the first the bits to clear, so this sets one
    // bit and clears none.
    ASSERT_TRUE(flags.SetFlags(0, kFileFlagBit2));

    FileEntry moved("mem:/Moved");
    ASSERT_TRUE(tree.Move(moved));
    // Only the leading "Tree" is exchanged, so "Tree/Sub/Two.txt" becomes "Moved/Sub/Two.txt" with
    // its letter case kept. "Moved/Sub" is not listed because no node was made for it, and
    // "Tree-sibling" stays because it is not below "Tree/".
    EXPECT_EQ(
        Listed(m_Memory, "mem:/", true),
        (std::vector<std::string>{"mem:/Moved/", "mem:/Moved/One.txt", "mem:/Moved/Sub/Two.txt", "mem:/Tree-sibling"}));
    EXPECT_EQ(ReadFile("mem:/moved/sub/two.txt"), "two");
    FileEntry movedFlags("mem:/Moved/One.txt");
    EXPECT_TRUE(movedFlags.TestFlag4()); // flags travel with the node

    FileEntry inside("mem:/Moved/Sub/Deeper");
    // The destination lies inside the tree being moved, so accepting it would put the directory
    // below its own new path.
    EXPECT_FALSE(moved.Move(inside)); // not below itself
    EXPECT_TRUE(moved.IsExistingDirectory());
}

TEST_F(MemoryFileSystemTest, KeepsEveryFileWhenFolderIsMovedOntoItsParentPath)
{
    // "a" has no node of its own: nodes are flat. Moving a/b to a renames a/b/b/c to a/b/c while
    // the old a/b/c still has to move to a/c.
    ASSERT_TRUE(FileEntry("mem:/a/b").CreateDirectory());
    ASSERT_TRUE(FileEntry("mem:/a/b/b").CreateDirectory());
    ASSERT_TRUE(WriteFile("mem:/a/b/b/c", "deep"));
    ASSERT_TRUE(WriteFile("mem:/a/b/c", "shallow"));
    ASSERT_TRUE(WriteFile("mem:/a/b-sibling", "stays"));
    FileEntry from("mem:/a/b");
    FileEntry to("mem:/a");
    // The renames are a/b to a, a/b/b to a/b, a/b/b/c to a/b/c, and a/b/c to a/c. Done one at a
    // time on the live nodes, the third could overwrite "shallow" before the fourth had moved it.
    ASSERT_TRUE(from.Move(to));
    EXPECT_EQ(Listed(m_Memory, "mem:/", true),
              (std::vector<std::string>{"mem:/a/", "mem:/a/b-sibling", "mem:/a/b/", "mem:/a/b/c", "mem:/a/c"}));
    EXPECT_EQ(ReadFile("mem:/a/b/c"), "deep");
    EXPECT_EQ(ReadFile("mem:/a/c"), "shallow");
    EXPECT_EQ(ReadFile("mem:/a/b-sibling"), "stays");
}

TEST_F(MemoryFileSystemTest, RefusesMoveAndChangesNothingWhenAReplacedFileIsOpenOrADirectoryIsInTheWay)
{
    struct Case
    {
        const char* name;
        bool openWriter;  // the file the move would replace is open for writing
        bool directoryInTheWay;
    };
    const Case cases[] = {{"replaced file open for writing", true, false}, {"file onto directory", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each pass needs an empty file system, since creating "mem:/from" a second time would
        // fail.
        MemoryFileSystem memory(VirtualFileSystem::kMemoryMountPoint);
        // Declared after the file system and before the writer, so that on leaving the pass the
        // writer goes first, then the mount, then the handler it refers to.
        ScopedMount mount(&memory);
        ASSERT_TRUE(FileEntry("mem:/from").CreateDirectory());
        ASSERT_TRUE(WriteFile("mem:/from/x", "moving"));
        if (c.directoryInTheWay)
        {
            ASSERT_TRUE(FileEntry("mem:/to/x").CreateDirectory());
            ASSERT_TRUE(WriteFile("mem:/to/x/inside", "inside"));
        }
        else
        {
            ASSERT_TRUE(WriteFile("mem:/to/x", "old"));
        }
        FileAccessor writer;
        if (c.openWriter)
        {
            ASSERT_TRUE(writer.Open("mem:/to/x", FileOpenMode::Append));
        }

        FileEntry from("mem:/from");
        FileEntry to("mem:/to");
        // "mem:/to" has no node of its own in either case. The conflict appears only one level
        // down, where from/x would land on to/x, so checking the destination path alone would not
        // find it.
        EXPECT_FALSE(from.Move(to));
        EXPECT_EQ(ReadFile("mem:/from/x"), "moving");
        if (c.directoryInTheWay)
        {
            EXPECT_TRUE(FileEntry("mem:/to/x").IsDirectory());
            EXPECT_EQ(ReadFile("mem:/to/x/inside"), "inside");
        }
        else
        {
            uint64_t written = 0;
            // The writer opened before the refused move must still reach the file at "mem:/to/x",
            // giving "old" followed by " new".
            ASSERT_TRUE(writer.Write(4, " new", written));
            ASSERT_TRUE(writer.Close());
            EXPECT_EQ(ReadFile("mem:/to/x"), "old new");
        }
    }
}

TEST_F(MemoryFileSystemTest, RefusesMoveWhenAnyFileBelowIsOpenForWriting)
{
    FileEntry tree("mem:/tree");
    ASSERT_TRUE(tree.CreateDirectory());
    ASSERT_TRUE(WriteFile("mem:/tree/a", "a"));
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/tree/a", FileOpenMode::ReadWrite));
    FileEntry destination("mem:/elsewhere");
    // The lock sits on a child, not on the directory named in the call, so a move has to look at
    // the nodes below as well.
    EXPECT_FALSE(tree.Move(destination));
    EXPECT_TRUE(FileEntry("mem:/tree/a").Exists());
    ASSERT_TRUE(writer.Close());
    // The same move now succeeds, which shows that the open writer was the only obstacle.
    EXPECT_TRUE(tree.Move(destination));
}

// A file open for writing turns away further readers and writers alike. A file open only for
// reading still admits a writer.
TEST_F(MemoryFileSystemTest, RefusesReadersButNotWritersWhenFileIsOpenForWriting)
{
    ASSERT_TRUE(WriteFile("mem:/f", "start"));
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/f", FileOpenMode::ReadWrite));
    FileEntry entry("mem:/f");
    EXPECT_TRUE(entry.IsLocked());

    FileAccessor reader;
    EXPECT_FALSE(reader.Open("mem:/f", FileOpenMode::Read));
    EXPECT_EQ(reader.GetEntry().GetLastError(), FileSystemError::None); // refused without a code
    FileAccessor secondWriter;
    // Write mode truncates, so a refused open must be turned away before that happens. The "start"
    // read at the end of the test confirms it.
    EXPECT_FALSE(secondWriter.Open("mem:/f", FileOpenMode::Write));
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(entry.IsLocked());

    ASSERT_TRUE(reader.Open("mem:/f", FileOpenMode::Read));
    ASSERT_TRUE(writer.Open("mem:/f", FileOpenMode::Append)); // readers do not hold writers back
    uint64_t count = 0;
    ASSERT_TRUE(writer.Write(4, " end", count));
    char buffer[16] = {};
    // The reader opened the file at 5 bytes and now gets 9, while the writer is still open.
    ASSERT_TRUE(reader.Read(sizeof(buffer), buffer, count));
    EXPECT_STREQ(buffer, "start end"); // openers share the node's data
}

TEST_F(MemoryFileSystemTest, ReopensCopySourceWhenItWasWrittenAndClosed)
{
    // The source's data is shared with the copy, so more than the node refers to it; closing the
    // writer must still end the write lock.
    ASSERT_TRUE(WriteFile("mem:/a", "a"));
    FileEntry a("mem:/a");
    FileEntry b("mem:/b");
    ASSERT_TRUE(a.Copy(b));
    // ReadWrite does not truncate, so this goes through the data that "b" shares and has to
    // separate the two before writing.
    ASSERT_TRUE(WriteFile("mem:/a", "a2", FileOpenMode::ReadWrite));
    EXPECT_FALSE(a.IsLocked());
    EXPECT_EQ(ReadFile("mem:/a"), "a2");
    EXPECT_TRUE(WriteFile("mem:/a", "a3"));

    // Same for a reader of the copy: it closes, and the copy can be written.
    FileAccessor reader;
    ASSERT_TRUE(reader.Open("mem:/b", FileOpenMode::Read));
    ASSERT_TRUE(reader.Close());
    EXPECT_TRUE(WriteFile("mem:/b", "b"));
    // Writing the copy "b" must not reach "a", which keeps its own latest text.
    EXPECT_EQ(ReadFile("mem:/a"), "a3");
}

TEST_F(MemoryFileSystemTest, OpensEachModeAsItPromisesWhenFileExists)
{
    struct Case
    {
        FileOpenMode mode;
        const char* expected;
    };
    // Over "abcdef", Write truncates and leaves "XY", ReadWrite starts at position 0 and keeps
    // "cdef", and Append starts at position 6.
    const Case cases[] = {
        {FileOpenMode::Write, "XY"}, {FileOpenMode::ReadWrite, "XYcdef"}, {FileOpenMode::Append, "abcdefXY"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode));
        ASSERT_TRUE(WriteFile("mem:/m", "abcdef"));
        ASSERT_TRUE(WriteFile("mem:/m", "XY", c.mode));
        EXPECT_EQ(ReadFile("mem:/m"), c.expected);
    }
    FileAccessor file;
    // The file exists and is not open, so the mode value is the only reason left for refusing this
    // open.
    EXPECT_FALSE(file.Open("mem:/m", static_cast<FileOpenMode>(4)));
    EXPECT_FALSE(file.Open("mem:/absent", FileOpenMode::Read));
    EXPECT_EQ(file.GetEntry().GetLastError(), FileSystemError::None);
    FileEntry dir("mem:/d");
    ASSERT_TRUE(dir.CreateDirectory());
    EXPECT_FALSE(file.Open("mem:/d", FileOpenMode::Write));
    EXPECT_TRUE(dir.IsDirectory());                       // not turned into a file
    ASSERT_TRUE(file.Open("mem:/d", FileOpenMode::Read)); // a directory reads as empty
    EXPECT_EQ(file.GetSize(), 0u);
}

TEST_F(MemoryFileSystemTest, AnswersOpenFileCallsOnlyWhenEntryIsOpen)
{
    FileEntry closed("mem:/x");
    // Starts at 5 so that the check after the failed read proves the count was set to 0.
    uint64_t count = 5;
    char buffer[4];
    EXPECT_FALSE(m_Memory.Read(closed, 1, buffer, count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(m_Memory.Write(closed, 1, "x", count));
    EXPECT_FALSE(m_Memory.Seek(closed, 0, FileSeekOrigin::Begin));
    EXPECT_FALSE(m_Memory.SetSize(closed, 1));
    EXPECT_EQ(m_Memory.GetPosition(closed), 0u);
    // Closing an entry that is not open counts as success, unlike the read, write, seek and resize
    // above.
    EXPECT_TRUE(m_Memory.Close(closed));

    ASSERT_TRUE(WriteFile("mem:/x", "12345"));
    // The entry was made before the file existed and still finds it.
    EXPECT_EQ(m_Memory.GetSize(closed), 5u); // a closed file's size comes from its node
    EXPECT_EQ(closed.GetLastModified(), 0);
    EXPECT_FALSE(closed.IsSymbolicLink());
    // The handler offers no modification times: the time reads as 0 and Touch reports failure even
    // though the file exists.
    EXPECT_FALSE(closed.Touch());
    EXPECT_TRUE(closed.GetEntryValue128().IsZero());
}

TEST_F(MemoryFileSystemTest, AppliesFlagsAndTestsBitTwoWhenNodeExists)
{
    ASSERT_TRUE(WriteFile("mem:/flagged", "x"));
    FileEntry entry("mem:/flagged");
    EXPECT_FALSE(entry.TestFlag4());
    // Arguments are the bits to clear, then the bits to set. 0xF includes the bit of value 4 that
    // TestFlag4 reads, and the later call with (4, 0) takes it away again.
    EXPECT_TRUE(entry.SetFlags(0, 0xF));
    EXPECT_TRUE(entry.TestFlag4());
    EXPECT_TRUE(entry.SetFlags(4, 0));
    EXPECT_FALSE(entry.TestFlag4());
    FileEntry missing("mem:/none");
    // Without a node there is nowhere to keep flags, so setting them fails and testing them gives
    // false.
    EXPECT_FALSE(missing.SetFlags(11, 3));
    EXPECT_FALSE(missing.TestFlag4());
}

TEST_F(MemoryFileSystemTest, FiltersListingWhenOptionsOrDepthAsk)
{
    FileEntry("mem:/top").CreateDirectory();
    FileEntry("mem:/top/inner").CreateDirectory();
    ASSERT_TRUE(WriteFile("mem:/top/a.txt", "a"));
    ASSERT_TRUE(WriteFile("mem:/top/.hidden", "h"));
    ASSERT_TRUE(WriteFile("mem:/top/CVS", "c"));
    ASSERT_TRUE(WriteFile("mem:/top/backup~", "b"));
    ASSERT_TRUE(WriteFile("mem:/top/Scratch.TMP", "t"));
    ASSERT_TRUE(WriteFile("mem:/top/inner/deep.txt", "d"));
    // Shares the prefix "mem:/top" but is not below "mem:/top/", so it must be missing from every
    // expected list.
    ASSERT_TRUE(WriteFile("mem:/top-other", "o"));

    struct Case
    {
        bool recursive;
        uint32_t options;
        std::vector<std::string> expected;
    };
    // Expected paths are in the byte order Listed sorts by. Skipping visible directories drops
    // "inner/" itself but still descends to "deep.txt". Skipping special names drops ".hidden",
    // "CVS" and "backup~", while skipping temporary files drops "Scratch.TMP" in spite of its
    // upper-case ending.
    const Case cases[] = {
        {false,
         0,
         {"mem:/top/.hidden", "mem:/top/CVS", "mem:/top/Scratch.TMP", "mem:/top/a.txt", "mem:/top/backup~",
          "mem:/top/inner/"}},
        {true,
         0,
         {"mem:/top/.hidden", "mem:/top/CVS", "mem:/top/Scratch.TMP", "mem:/top/a.txt", "mem:/top/backup~",
          "mem:/top/inner/", "mem:/top/inner/deep.txt"}},
        {true,
         kEnumerateSkipVisibleDirectories,
         {"mem:/top/.hidden", "mem:/top/CVS", "mem:/top/Scratch.TMP", "mem:/top/a.txt", "mem:/top/backup~",
          "mem:/top/inner/deep.txt"}},
        {true, kEnumerateSkipVisibleFiles, {"mem:/top/inner/"}},
        {false, kEnumerateSkipSpecialNames, {"mem:/top/Scratch.TMP", "mem:/top/a.txt", "mem:/top/inner/"}},
        {false,
         kEnumerateSkipTemporaryFiles,
         {"mem:/top/.hidden", "mem:/top/CVS", "mem:/top/a.txt", "mem:/top/backup~", "mem:/top/inner/"}},
        // The hidden-name bits have no effect here.
        {false,
         kEnumerateSkipHiddenFiles | kEnumerateSkipHiddenDirectories,
         {"mem:/top/.hidden", "mem:/top/CVS", "mem:/top/Scratch.TMP", "mem:/top/a.txt", "mem:/top/backup~",
          "mem:/top/inner/"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "recursive " << c.recursive << " options " << c.options);
        EXPECT_EQ(Listed(m_Memory, "mem:/top", c.recursive, c.options), c.expected);
    }
    EXPECT_EQ(Listed(m_Memory, "top/inner", false), std::vector<std::string>{"top/inner/deep.txt"});

    FileList list(kMemDynamicArray);
    uint64_t total = 0;
    // A missing directory is a failure, not an empty listing, and adds nothing to the list.
    EXPECT_FALSE(m_Memory.Enumerate("mem:/absent", list, true, total, 0));
    EXPECT_EQ(list.size(), 0u);
}

TEST_F(MemoryFileSystemTest, CutsListedPathWhenLongerThanRecordHolds)
{
    // An entry holds at most 1039 characters, but a move can make longer node paths.
    FileEntry directory("mem:/d");
    ASSERT_TRUE(directory.CreateDirectory());
    // "mem:/d/" and the name make 7 + 1030 = 1037 characters, which still fits an entry, so the
    // file can be created the usual way.
    const std::string name(1030, 'n');
    ASSERT_TRUE(WriteFile("mem:/d/" + name, "x"));
    const std::string longer = "mem:/" + std::string(20, 'x');
    FileEntry destination(longer.c_str());
    ASSERT_TRUE(directory.Move(destination));

    FileList list(kMemDynamicArray);
    uint64_t total = 0;
    ASSERT_TRUE(m_Memory.Enumerate("mem:/", list, true, total, 0));
    ASSERT_EQ(list.size(), 2u);
    const std::string full = longer + "/" + name;
    // Index 1 relies on the directory being listed ahead of the file inside it. The full path has
    // 25 + 1 + 1030 = 1056 characters, so the record loses the last 17.
    const std::string listed = list[1].path;
    EXPECT_EQ(listed.size(), FileEntry::kMaxPathLength);
    EXPECT_EQ(listed, full.substr(0, FileEntry::kMaxPathLength));
}

TEST_F(MemoryFileSystemTest, KeepsEveryFileWhenThreadsWorkOnTheirOwnFilesAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kFiles = 40;
    {
        // The threads are held by pointer because each passes its own address to the running
        // thread. Leaving this block destroys them, which joins them, so the checks below see
        // finished work.
        std::vector<std::unique_ptr<TestThread>> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.push_back(std::make_unique<TestThread>(
                [t]
                {
                    for (int i = 0; i < kFiles; ++i)
                    {
                        const std::string path = "mem:/t" + std::to_string(t) + "/f" + std::to_string(i);
                        // The seed t * 1000 + i is unique, since i stays below 40, and lengths run
                        // from 100 to 1543 bytes. A file holding another's bytes would therefore
                        // show.
                        const std::vector<uint8_t> bytes = Pattern(100 + i * 37, static_cast<uint32_t>(t * 1000 + i));
                        // A failing ASSERT returns from this lambda only: it ends one thread's
                        // work, while the other threads and the final checks still run.
                        ASSERT_TRUE(WriteFile(path, bytes));
                        ASSERT_EQ(ReadFile(path), std::string(bytes.begin(), bytes.end()));
                        if (i % 3 == 0)
                        {
                            FileEntry entry(path.c_str());
                            FileEntry renamed((path + ".moved").c_str());
                            ASSERT_TRUE(entry.Move(renamed));
                        }
                        FileList list(kMemDynamicArray);
                        // Walks the whole tree while other threads create and rename nodes. The
                        // result is not checked, because the set of files is changing meanwhile.
                        GetFileSystem().Enumerate("mem:/", list, true, 0);
                    }
                }));
    }
    // 4 * 40 = 160 files. Renames leave the count alone, and the "t0" to "t3" folders add nothing
    // because they have no nodes.
    EXPECT_EQ(Listed(m_Memory, "mem:/", true).size(), static_cast<size_t>(kThreads * kFiles));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kFiles; ++i)
        {
            std::string path = "mem:/t" + std::to_string(t) + "/f" + std::to_string(i);
            if (i % 3 == 0)
                path += ".moved";
            // Rebuilt from the same length and seed the thread used, so the check does not depend
            // on anything kept from the threads.
            const std::vector<uint8_t> bytes = Pattern(100 + i * 37, static_cast<uint32_t>(t * 1000 + i));
            EXPECT_EQ(ReadFile(path), std::string(bytes.begin(), bytes.end())) << path;
        }
}
