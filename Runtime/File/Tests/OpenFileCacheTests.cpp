/*
 * Tests the cache of open files by deleting the files from disk after they were opened: from then
 * on, an Open that succeeds must come from a handle the cache still holds, and one that fails
 * shows that the handle was given up. CachedFiles supplies the files and deletes them, and ReadAll
 * checks that a handle leads to the right contents. The calls run in a deliberate order, because
 * each Open changes which file is evicted next.
 */
#include "Runtime/File/OpenFileCache.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using FileSystemTestSupport::TemporaryFolder;
using FileSystemTestSupport::WriteWholeFile;

namespace OpenFileCacheTests
{
// A folder of files "f0".."f<count-1>", each holding its own name.
class CachedFiles
{
public:
    // Uses EXPECT_TRUE because the fatal ASSERT macros return from the function, which a
    // constructor does not allow.
    explicit CachedFiles(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const std::string path = m_Folder / ("f" + std::to_string(i)).c_str();
            EXPECT_TRUE(WriteWholeFile(path, "f" + std::to_string(i)));
            m_Paths.push_back(path);
        }
    }
    core::string Path(int i) const { return core::string(m_Paths[i].c_str()); }
    // Once the files are gone from disk, only a handle the cache still holds can open them.
    void UnlinkAll() const
    {
        for (const std::string& path : m_Paths)
            EXPECT_EQ(unlink(path.c_str()), 0);
    }
    const TemporaryFolder& Folder() const { return m_Folder; }

private:
    TemporaryFolder m_Folder;
    std::vector<std::string> m_Paths;
};

// Reads from offset 0, up to 16 bytes. The contents written by these tests are shorter, so the
// returned count is the whole file.
std::string ReadAll(File& file)
{
    char buffer[16] = {};
    const uint64_t count = file.Read(0, buffer, sizeof(buffer));
    return std::string(buffer, count);
}
} // namespace OpenFileCacheTests

using OpenFileCacheTests::CachedFiles;

TEST(OpenFileCache, ReusesOpenHandleWhenSamePathIsOpenedAgain)
{
    CachedFiles files(1);
    OpenFileCache cache(kMemFile);
    File* first = cache.Open(files.Path(0));
    ASSERT_NE(first, nullptr);
    // Deleted between the two opens, so the second one can succeed only through the handle already
    // open.
    files.UnlinkAll();

    File* again = cache.Open(files.Path(0));
    EXPECT_EQ(again, first);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(OpenFileCacheTests::ReadAll(*again), "f0");
}

TEST(OpenFileCache, EvictsLeastRecentlyUsedFileWhenEleventhFileIsOpened)
{
    struct Case
    {
        const char* name;
        bool touchFirstAgain; // use f0 once more before f10 needs a slot
        int evicted;
    };
    // Opening f0 to f9 gives them stamps 1 to 10. In the plain round f10 takes the slot with stamp
    // 1, which is f0. When f0 is used again it gets stamp 11, so the lowest left is 2, which is
    // f1.
    const Case cases[] = {{"plain round", false, 0}, {"f0 used again", true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CachedFiles files(11);
        OpenFileCache cache(kMemFile);
        for (int i = 0; i < 10; ++i)
        {
            ASSERT_NE(cache.Open(files.Path(i)), nullptr);
        }
        if (c.touchFirstAgain)
        {
            ASSERT_NE(cache.Open(files.Path(0)), nullptr);
        }
        ASSERT_NE(cache.Open(files.Path(10)), nullptr);
        files.UnlinkAll();

        // Every file but the evicted one is still served from its open handle.
        for (int i = 0; i <= 10; ++i)
        {
            // The evicted file is left for last: trying to open it takes a slot and would close a
            // file that the loop still has to find.
            if (i != c.evicted)
            {
                EXPECT_NE(cache.Open(files.Path(i)), nullptr) << "f" << i;
            }
        }
        LogCapture capture;
        EXPECT_EQ(cache.Open(files.Path(c.evicted)), nullptr);
        EXPECT_TRUE(capture.HasEntryContaining("Could not open file"));
    }
}

TEST(OpenFileCache, ReturnsNullAndLogsWhenFileCannotBeOpened)
{
    TemporaryFolder folder;
    const core::string missing((folder / "missing.bin").c_str());
    const struct
    {
        const char* name;
        core::string path;
    } cases[] = {{"missing file", missing}, {"empty path", core::string("")}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenFileCache cache(kMemFile);
        LogCapture capture;
        EXPECT_EQ(cache.Open(c.path), nullptr);
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        // One failed attempt gives one entry, an error that names the cache's own source file.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(std::string(entries[0].message.c_str()),
                  "Could not open file " + std::string(c.path.c_str()) + " for read");
        EXPECT_EQ(std::string(entries[0].file.c_str()), "Runtime/File/OpenFileCache.cpp");
        EXPECT_EQ(entries[0].type, LogType::Error);

        // Each attempt is tried afresh: a failure is not cached.
        EXPECT_EQ(cache.Open(c.path), nullptr);
        // The capture spans both attempts, so a second entry shows that the file was tried again.
        EXPECT_EQ(capture.GetEntries().size(), 2u);
    }
}

TEST(OpenFileCache, OpensFileCreatedAfterFailedAttemptWhenAskedAgain)
{
    TemporaryFolder folder;
    const std::string path = folder / "late.bin";
    OpenFileCache cache(kMemFile);
    {
        LogCapture capture;
        // The failed open clears the path and stamp of the slot it took, so nothing about this
        // path is remembered for the next call.
        EXPECT_EQ(cache.Open(core::string(path.c_str())), nullptr);
    }
    ASSERT_TRUE(WriteWholeFile(path, "late"));
    File* file = cache.Open(core::string(path.c_str()));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(OpenFileCacheTests::ReadAll(*file), "late");
}

TEST(OpenFileCache, EvictsLeastRecentlyUsedFileWhenFailedOpenNeedsSlot)
{
    // A failed open frees the slot it took, so the least recently used file is closed all the same.
    CachedFiles files(10);
    OpenFileCache cache(kMemFile);
    // Fills all ten slots, with f0 the oldest, so the failing open below has no free slot to use.
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(cache.Open(files.Path(i)), nullptr);
    LogCapture capture;
    // The slot of f0 is closed before the new open is tried, and a failure does not bring f0 back.
    EXPECT_EQ(cache.Open(core::string((files.Folder() / "missing").c_str())), nullptr);
    files.UnlinkAll();
    for (int i = 1; i < 10; ++i)
        EXPECT_NE(cache.Open(files.Path(i)), nullptr) << "f" << i;
    EXPECT_EQ(cache.Open(files.Path(0)), nullptr);
}

TEST(OpenFileCache, ReleasesHandlesWhenClosedByPathOrAll)
{
    CachedFiles files(3);
    OpenFileCache cache(kMemFile);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(cache.Open(files.Path(i)), nullptr);
    cache.Close(files.Path(1));
    cache.Close(core::string("/not/cached")); // no slot holds it: nothing happens
    files.UnlinkAll();

    LogCapture capture;
    EXPECT_NE(cache.Open(files.Path(0)), nullptr);
    // Fails because its handle was closed. The attempt uses a free slot, of which there are
    // several, so f2 stays open for the next check.
    EXPECT_EQ(cache.Open(files.Path(1)), nullptr);
    EXPECT_NE(cache.Open(files.Path(2)), nullptr);

    cache.CloseAll();
    // After CloseAll even the files that were served a moment ago have to be opened by path, which
    // fails now that they are deleted.
    EXPECT_EQ(cache.Open(files.Path(0)), nullptr);
    EXPECT_EQ(cache.Open(files.Path(2)), nullptr);
}
