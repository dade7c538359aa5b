/*
 * Checks a read-only file system that serves the nodes of a block-compressed archive as ordinary
 * files. MountedArchive writes an assembled archive to a temporary folder and mounts it, EntryFor
 * ties a path to that handler without any global mount, and ReadWhole or a FileAccessor pulls the
 * bytes through. What comes back is compared with the matching slice of the uncompressed data the
 * archive was built from, so block layout and compression must not show in the results. One test
 * skips the archive file and adds readers over memory to the handler instead. No test reuses
 * another's handler.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace ArchiveFileSystemTests
{
using namespace ArchiveTestAssembler;
using namespace ArchiveTestSupport;
using FileSystemTestSupport::TemporaryFolder;

// An archive file "data.pack" in a temporary folder, mounted into a handler rooted at "/mount".
struct MountedArchive
{
    // Member order matters: the path is built from the folder, and destruction runs in reverse, so
    // the handler goes before the folder that holds its archive file.
    TemporaryFolder folder;
    std::string archivePath = folder / "data.pack";
    Bytes data = MakeText(300000, 17);
    // Each node is offset, size, flags and path. The files tile the data without gaps, the last
    // one ending at 250150 + 49850 = 300000. "Assets/Sub" deliberately has no node of its own
    // although two files lie below it; the parent and enumeration tests depend on that. Other
    // tests address nodes by index, so inserting or reordering entries changes what they compare.
    std::vector<Node> nodes = {{0, 0, 1, "Assets"},
                               {0, 1000, 4, "Assets/level0"},
                               {1000, 99000, 0, "Assets/Sub/tex.resS"},
                               {100000, 150000, 0, "Assets/Sub/.hidden"},
                               {250000, 100, 0, "Assets/backup~"},
                               {250100, 50, 0, "Assets/scratch.TMP"},
                               {250150, 49850, 0, "top"}};
    ArchiveFileSystem handler{kMemFile, "/mount/"};

    // The code applies to every block but the first. EXPECT is used because the fatal ASSERT
    // macros cannot be used in a constructor, so a failed mount shows up again in the test body.
    explicit MountedArchive(uint32_t code = 2)
    {
        // 300000 bytes in blocks of 65536 give four full blocks and a last one of 37856.
        std::vector<Block> blocks = SplitIntoBlocks(data, 65536, code);
        blocks[0].code = 0; // the first block stored, so some nodes can be located in the file
        const Bytes bytes = AssembleFS(blocks, nodes);
        EXPECT_TRUE(FileSystemTestSupport::WriteWholeFile(archivePath, Text(bytes)));
        EXPECT_TRUE(handler.MountArchive(archivePath.c_str(), nullptr));
    }
    Bytes Contents(size_t nodeIndex) const { return Slice(data, nodes[nodeIndex].offset, nodes[nodeIndex].size); }
};

// An entry bound to the handler itself (the handler is not mounted in the file system).
FileEntry EntryFor(ArchiveFileSystem& handler, const std::string& path)
{
    FileEntry entry;
    entry.SetPath(path.c_str());
    handler.BindEntry(entry);
    return entry;
}

Bytes ReadWhole(ArchiveFileSystem& handler, const std::string& path, uint64_t piece = 1 << 20)
{
    FileAccessor file;
    if (!file.Open(EntryFor(handler, path), FileOpenMode::Read))
        return Bytes{'<', 'n', 'o', 'n', 'e', '>'};
    Bytes out;
    Bytes buffer(static_cast<size_t>(piece));
    for (;;)
    {
        // The end is recognised by a successful read of zero bytes, so one more request follows
        // the last data: 99000 bytes in pieces of 4000 take 24 full reads, one of 3000 and an
        // empty one.
        uint64_t got = 0;
        if (!file.Read(piece, buffer.data(), got) || got == 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + long(got));
    }
    file.Close();
    return out;
}

// Collects the listed paths in a set, with "/" appended to directories so that a folder and a file
// of one name differ. The set makes the comparison independent of listing order, but it also hides
// a path listed twice.
std::set<std::string> Enumerated(ArchiveFileSystem& handler, const char* path, bool recursive, uint32_t options,
                                 bool* result = nullptr)
{
    FileList list(kMemDynamicArray);
    uint64_t total = 0;
    const bool ok = handler.Enumerate(path, list, recursive, total, options);
    if (result != nullptr)
        *result = ok;
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i)
        names.insert(std::string(list[i].path) + (list[i].isDirectory ? "/" : ""));
    return names;
}
} // namespace ArchiveFileSystemTests

TEST(ArchiveFileSystem, OpensNodesByRootFolderOrRelativePath)
{
    using namespace ArchiveFileSystemTests;
    MountedArchive archive;
    const std::string folder = archive.folder.Path();
    const std::string paths[] = {"/mount/Assets/Sub/tex.resS", "Assets/Sub/tex.resS", folder + "/Assets/Sub/tex.resS"};
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        // The relative path is expected to be disclaimed here and must still open below, because
        // EntryFor binds to this handler directly instead of choosing one by path.
        EXPECT_TRUE(archive.handler.HandlesPath(path.c_str()) == (path[0] == '/'));
        EXPECT_TRUE(ReadWhole(archive.handler, path, 4000) == archive.Contents(2));
    }
    EXPECT_TRUE(ReadWhole(archive.handler, "/mount/top") == archive.Contents(6));
    // The node starts 34464 bytes into the second block, so requests of one block's size do not
    // line up with the blocks: the first covers 100000 to 165536 and crosses the boundary at
    // 131072.
    EXPECT_TRUE(ReadWhole(archive.handler, "/mount/Assets/Sub/.hidden", 65536) == archive.Contents(3));
    FileAccessor missing;
    EXPECT_FALSE(missing.Open(EntryFor(archive.handler, "/mount/nothing"), FileOpenMode::Read));
    EXPECT_FALSE(archive.handler.HandlesPath("/elsewhere/top"));
}

TEST(ArchiveFileSystem, RefusesWritingAndEveryChangeToTheArchive)
{
    using namespace ArchiveFileSystemTests;
    MountedArchive archive;
    for (FileOpenMode mode : {FileOpenMode::Write, FileOpenMode::ReadWrite, FileOpenMode::Append})
    {
        FileAccessor file;
        EXPECT_FALSE(file.Open(EntryFor(archive.handler, "/mount/top"), mode));
    }
    FileAccessor file;
    ASSERT_TRUE(file.Open(EntryFor(archive.handler, "/mount/top"), FileOpenMode::Read));
    // Starts nonzero so that the check below proves the refused write reset the count.
    uint64_t written = 9;
    EXPECT_FALSE(file.Write(1, "x", written));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(file.SetSize(0));
    file.Close();
    FileEntry entry = EntryFor(archive.handler, "/mount/top");
    FileEntry other = EntryFor(archive.handler, "/mount/copy");
    EXPECT_FALSE(archive.handler.CreateFile(entry));
    EXPECT_FALSE(archive.handler.CreateDirectory(other));
    EXPECT_FALSE(archive.handler.Delete(entry, false));
    EXPECT_FALSE(archive.handler.DeleteRecursive(entry));
    EXPECT_FALSE(archive.handler.Copy(entry, other));
    EXPECT_FALSE(archive.handler.SetFlags(entry, 1, 1));
    EXPECT_FALSE(archive.handler.Touch(entry));
    EXPECT_FALSE(archive.handler.Lock(entry, FileLockKind::Shared));
    // Refusals are reported through the return value alone; the entry's error stays None, so
    // callers cannot rely on it to notice them.
    EXPECT_EQ(entry.GetLastError(), FileSystemError::None);
    EXPECT_STREQ(archive.handler.GetName(), "Archive");
}

TEST(ArchiveFileSystem, GivesTwoOpensOfOneNodeTheirOwnPositionsOverOneOpenArchive)
{
    using namespace ArchiveFileSystemTests;
    MountedArchive archive;
    FileAccessor first, second;
    ASSERT_TRUE(first.Open(EntryFor(archive.handler, "/mount/top"), FileOpenMode::Read));
    ASSERT_TRUE(second.Open(EntryFor(archive.handler, "/mount/top"), FileOpenMode::Read));
    // The mount closed the archive file; the two opens hold it open twice.
    ArchiveStorageReader* reader = nullptr;
    {
        Bytes skip(10);
        uint64_t got = 0;
        ASSERT_TRUE(first.Read(10, skip.data(), got));
    }
    // The cast is unchecked and holds only because this handler opened the entry. The raw pointer
    // is used even after both files close, which relies on the mount, not the opens, keeping the
    // reader alive.
    reader = static_cast<ArchiveReadFile*>(first.GetEntry().GetOpenHandle())->GetReader();
    EXPECT_EQ(reader, static_cast<ArchiveReadFile*>(second.GetEntry().GetOpenHandle())->GetReader());
    EXPECT_EQ(reader->GetOpenCount(), 2);
    EXPECT_EQ(first.GetPosition(), 10u);
    EXPECT_EQ(second.GetPosition(), 0u);
    Bytes piece(5);
    uint64_t got = 0;
    ASSERT_TRUE(second.Read(5, piece.data(), got));
    EXPECT_TRUE(piece == Slice(archive.Contents(6), 0, 5));
    // Continues at byte 10, where the first file's own read stopped, although the second file has
    // read from the same reader since.
    ASSERT_TRUE(first.Read(5, piece.data(), got));
    EXPECT_TRUE(piece == Slice(archive.Contents(6), 10, 5));
    first.Close();
    EXPECT_EQ(reader->GetOpenCount(), 1);
    second.Close();
    EXPECT_EQ(reader->GetOpenCount(), 0);
}

TEST(ArchiveFileSystem, SeeksFromEachOriginOnlyToPositionsBelowTheNodeSize)
{
    using namespace ArchiveFileSystemTests;
    MountedArchive archive;
    FileAccessor file;
    ASSERT_TRUE(file.Open(EntryFor(archive.handler, "/mount/Assets/level0"), FileOpenMode::Read)); // 1000 bytes
    struct Case
    {
        int64_t offset;
        FileSeekOrigin origin;
        bool accepted;
        uint64_t position; // after the call
    };
    // The cases run on one open file and build on each other, so their order matters: -999 from
    // Current reaches 0 only because the first case left the position at 999. Offsets from End
    // count backwards, so 1 gives 1000 - 1 = 999, while 0 would give 1000, which is not below the
    // size and is refused. A refused seek leaves the position alone. INT64_MIN from End must be
    // refused although subtracting it from the size would overflow.
    const Case cases[] = {
        {999, FileSeekOrigin::Begin, true, 999},     {1000, FileSeekOrigin::Begin, false, 999},
        {-1, FileSeekOrigin::Begin, false, 999},     {-999, FileSeekOrigin::Current, true, 0},
        {-1, FileSeekOrigin::Current, false, 0},     {500, FileSeekOrigin::Current, true, 500},
        {0, FileSeekOrigin::End, false, 500},        {1, FileSeekOrigin::End, true, 999},
        {1000, FileSeekOrigin::End, true, 0},        {1001, FileSeekOrigin::End, false, 0},
        {10, static_cast<FileSeekOrigin>(4), false, 0}, {INT64_MIN, FileSeekOrigin::End, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " origin " << int(c.origin));
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.accepted);
        EXPECT_EQ(file.GetPosition(), c.position);
    }
    // Reads: past the size fails, at the size gives nothing, before it gives the rest.
    Bytes buffer(2000);
    uint64_t got = 9;
    EXPECT_FALSE(file.ReadAt(1001, 1, buffer.data(), got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(file.ReadAt(1000, 1, buffer.data(), got));
    EXPECT_EQ(got, 0u);
    // Only 10 of the 2000 requested bytes remain after 990. The read moves the position to 990 +
    // 10 = 1000, a place that Seek itself refuses.
    EXPECT_TRUE(file.ReadAt(990, 2000, buffer.data(), got));
    EXPECT_EQ(got, 10u);
    EXPECT_TRUE(Slice(buffer, 0, 10) == Slice(archive.Contents(1), 990, 10));
    EXPECT_EQ(file.GetPosition(), 1000u);
    EXPECT_EQ(file.GetSize(), 1000u);
}

TEST(ArchiveFileSystem, AnswersPathQueriesFromTheDirectory)
{
    using namespace ArchiveFileSystemTests;
    MountedArchive archive;
    ArchiveFileSystem& handler = archive.handler;
    FileEntry folder = EntryFor(handler, "/mount/Assets");
    FileEntry file = EntryFor(handler, "/mount/Assets/Sub/tex.resS");
    FileEntry missing = EntryFor(handler, "/mount/Assets/none");
    EXPECT_TRUE(handler.Exists(folder));
    EXPECT_TRUE(handler.IsDirectory(folder));
    EXPECT_FALSE(handler.IsDirectory(file));
    EXPECT_FALSE(handler.Exists(missing));
    EXPECT_EQ(handler.GetSize(file), 99000u);
    // A missing node also reports size 0, so Exists is needed to tell it from an empty one.
    EXPECT_EQ(handler.GetSize(missing), 0u);
    core::string parent;
    EXPECT_TRUE(handler.GetParentDirectory("/mount/Assets/level0", parent));
    EXPECT_STREQ(parent.c_str(), "/mount/Assets");
    // The result says whether the parent is a node, but the parent string is written in both
    // cases.
    EXPECT_FALSE(handler.GetParentDirectory("/mount/Assets/Sub/tex.resS", parent)); // "Sub" is no node
    EXPECT_STREQ(parent.c_str(), "/mount/Assets/Sub");
    // The name comes back as the full path, not its last component.
    EXPECT_STREQ(handler.GetFileName("/mount/top"), "/mount/top");
    EXPECT_EQ(handler.GetLastModified(file), 0);
    EXPECT_TRUE(handler.GetEntryValue128(file).IsZero());
    EXPECT_STREQ(handler.ToAbsolutePath("top").c_str(), "/mount/top");
    EXPECT_TRUE(handler.IsAbsolutePath("/mount/x"));
    EXPECT_FALSE(handler.IsAbsolutePath("top"));
}

TEST(ArchiveFileSystem, LocatesNodesOfStoredBlocksInTheArchiveFile)
{
    using namespace ArchiveFileSystemTests;
    MountedArchive archive;
    FileEntry stored = EntryFor(archive.handler, "/mount/Assets/level0");
    core::string path;
    uint64_t offset = 0, size = 0;
    // This node covers bytes 0 to 1000, wholly inside the stored first block, so its content sits
    // unchanged in the archive file and can be given as a path, offset and size.
    ASSERT_TRUE(archive.handler.GetFileLocation(stored, path, offset, size));
    EXPECT_STREQ(path.c_str(), archive.archivePath.c_str());
    const std::string file = FileSystemTestSupport::ReadWholeFile(archive.archivePath);
    EXPECT_EQ(file.substr(size_t(offset), size_t(size)), Text(archive.Contents(1)));
    // Bytes 1000 to 100000 run past 65536 into a compressed block, so no single range of the file
    // holds this node, even though it begins in the stored block.
    FileEntry compressed = EntryFor(archive.handler, "/mount/Assets/Sub/tex.resS");
    EXPECT_FALSE(archive.handler.GetFileLocation(compressed, path, offset, size));
    FileEntry missing = EntryFor(archive.handler, "/mount/none");
    EXPECT_FALSE(archive.handler.GetFileLocation(missing, path, offset, size));
}

TEST(ArchiveFileSystem, EnumeratesFoldersByKeyAndAppliesTheOptions)
{
    using namespace ArchiveFileSystemTests;
    MountedArchive archive;
    ArchiveFileSystem& handler = archive.handler;
    const std::string folder = archive.folder.Path();
    using Names = std::set<std::string>;
    struct Case
    {
        const char* name;
        std::string path;
        bool recursive;
        uint32_t options;
        bool result;
        Names names;
    };
    // Paths below the mount root are listed under the archive's real folder, while relative
    // queries give relative names. Without recursion "Assets" shows nothing of "Sub", since a
    // folder is listed only if it has a node; asking for "Assets/Sub" itself fails for the same
    // reason, despite the files below it. Skipping special names drops ".hidden" and "backup~" but
    // keeps "scratch.TMP", which only the temporary-file option removes, upper case included.
    const Case cases[] = {
        {"root, recursive", "/mount", true, 0, true,
         Names{folder + "/Assets/", folder + "/Assets/level0", folder + "/Assets/Sub/tex.resS",
               folder + "/Assets/Sub/.hidden", folder + "/Assets/backup~", folder + "/Assets/scratch.TMP",
               folder + "/top"}},
        {"root, top level", "/mount/", false, 0, true, Names{folder + "/Assets/", folder + "/top"}},
        {"relative folder", "Assets", false, 0, true,
         Names{"Assets/level0", "Assets/backup~", "Assets/scratch.TMP"}},
        {"relative folder, recursive", "Assets/", true, 0, true,
         Names{"Assets/level0", "Assets/Sub/tex.resS", "Assets/Sub/.hidden", "Assets/backup~", "Assets/scratch.TMP"}},
        {"no directories", "/mount", false, kEnumerateSkipVisibleDirectories, true, Names{folder + "/top"}},
        {"no files", "/mount", true, kEnumerateSkipVisibleFiles, true, Names{folder + "/Assets/"}},
        {"special names", "Assets", true, kEnumerateSkipSpecialNames, true,
         Names{"Assets/level0", "Assets/Sub/tex.resS", "Assets/scratch.TMP"}},
        {"temporary files", "Assets", false, kEnumerateSkipTemporaryFiles, true,
         Names{"Assets/level0", "Assets/backup~"}},
        {"folder without a node", "Assets/Sub", false, 0, false, Names{}},
        {"missing folder", "/mount/nothing", true, 0, false, Names{}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so a result that is never written fails
        // the check.
        bool result = !c.result;
        EXPECT_EQ(Enumerated(handler, c.path.c_str(), c.recursive, c.options, &result), c.names);
        EXPECT_EQ(result, c.result);
    }
}

TEST(ArchiveFileSystem, ServesAKeyFromTheLaterReaderAndLosesItWhenThatReaderGoes)
{
    using namespace ArchiveFileSystemTests;
    const Bytes older = MakeText(100, 1);
    const Bytes newer = MakeText(100, 2);
    // Both nodes of the older archive start at offset 0, so "only-old" is the first half of
    // "same". The buffers are declared before the readers and the readers before the handler, so
    // the handler is destroyed first, even when an ASSERT leaves the test early.
    Bytes olderBytes = AssembleFS(SplitIntoBlocks(older, 100, 0), {{0, 100, 0, "same"}, {0, 50, 0, "only-old"}});
    Bytes newerBytes = AssembleFS(SplitIntoBlocks(newer, 100, 2), {{0, 100, 0, "same"}});
    ReaderHandle first, second;
    ASSERT_EQ(ReadHeaderFromMemory(*first, olderBytes, 0, true, false), kArchiveReadDone);
    ASSERT_EQ(ReadHeaderFromMemory(*second, newerBytes, 0, true, false), kArchiveReadDone);
    // Both readers get the same prefix before they are added, so their "same" nodes collide on one
    // key.
    first->SetMountPrefix("CAB/");
    second->SetMountPrefix("CAB/");
    ArchiveFileSystem handler(kMemFile, "bundles:");
    EXPECT_FALSE(handler.HasReaders());
    ASSERT_TRUE(handler.AddReader(first.get()));
    ASSERT_TRUE(handler.AddReader(second.get()));
    EXPECT_TRUE(ReadWhole(handler, "bundles:/CAB/same") == newer);
    EXPECT_TRUE(ReadWhole(handler, "bundles:/CAB/only-old") == Slice(older, 0, 50));
    // Removing the later reader does not bring back the older reader's "same", yet keys that only
    // the older one supplied keep working.
    ASSERT_TRUE(handler.RemoveReader(second.get()));
    FileEntry same = EntryFor(handler, "bundles:/CAB/same");
    EXPECT_FALSE(handler.Exists(same)); // the key went with the later reader
    EXPECT_TRUE(ReadWhole(handler, "bundles:/CAB/only-old") == Slice(older, 0, 50));
    EXPECT_TRUE(handler.HasReaders());
    ASSERT_TRUE(handler.RemoveReader(first.get()));
    EXPECT_TRUE(handler.RemoveReader(first.get())); // not mounted: nothing to do
    EXPECT_FALSE(handler.HasReaders());
}

TEST(ArchiveFileSystem, RefusesASecondMountOfOnePathAndAnUnreadableArchive)
{
    using namespace ArchiveFileSystemTests;
    MountedArchive archive;
    EXPECT_FALSE(archive.handler.MountArchive(archive.archivePath.c_str(), nullptr));
    const std::string foreign = archive.folder / "foreign.pack";
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(foreign, "definitely not an archive"));
    // Must exist before the failing mount, whose message it is to catch.
    LogCapture capture;
    EXPECT_FALSE(archive.handler.MountArchive(foreign.c_str(), "x/"));
    EXPECT_TRUE(capture.HasEntryContaining(("Unable to read header from archive file: " + foreign).c_str()));
    // The first mount still serves its nodes.
    EXPECT_TRUE(ReadWhole(archive.handler, "/mount/top") == archive.Contents(6));
}

TEST(ArchiveFileSystem, ReadsNodesOfEveryBlockCodeThroughEntries)
{
    using namespace ArchiveFileSystemTests;
    // The first block is stored whatever the code, so "Assets/level0" never touches a block of the
    // tested code; the later nodes do.
    for (uint32_t code : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(testing::Message() << "code " << code);
        MountedArchive archive(code);
        // Starts at 1 because node 0 is the folder and has no content to read.
        for (size_t i = 1; i < archive.nodes.size(); ++i)
        {
            SCOPED_TRACE(archive.nodes[i].path);
            EXPECT_TRUE(ReadWhole(archive.handler, "/mount/" + archive.nodes[i].path, 30000) == archive.Contents(i));
        }
    }
}

TEST(ArchiveFileSystem, ServesThreadsThatOpenReadAndCloseNodesAtTheSameTime)
{
    using namespace ArchiveFileSystemTests;
    MountedArchive archive;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The thread number is captured by value since the loop goes on changing it; everything
        // else is by reference, so the threads must finish before these locals are destroyed.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i)
            {
                // Each open may be the one that opens the archive file, each close the one that
                // closes it and frees the block cache while another thread starts reading.
                const size_t node = 1 + size_t(t + i) % (archive.nodes.size() - 1);
                if (ReadWhole(archive.handler, "/mount/" + archive.nodes[node].path, 7000 + 1000 * t) !=
                    archive.Contents(node))
                    ++mismatches;
            }
        });
    }
    // Joining comes first because the final count is complete only then, and destroying a thread
    // that is still joinable terminates the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
