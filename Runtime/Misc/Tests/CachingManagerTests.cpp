// The bundle cache over a temporary Library folder: the index files' reading rules and their bytes,
// the scan's expiry and version numbers, making room (the oldest entries that nothing uses or locks
// go), lookups by URL, name and version, and the temporary folder cleaned but for a held writer's.
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/CachingUtilities.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace CachingManagerTestsLocal
{
// The tests lay out real cache folders below a temporary Library folder, run a Cache or the
// CachingManager over them, and then check both the answers and what is left on disk. The fixture
// points the application folders at that place before a test body runs, and MakeEntry forges
// entries of a chosen size and age. Other writers are played by flock locks taken in the test
// itself: such a lock belongs to the opened file, so it conflicts with a second opening even
// within one process.
constexpr int64_t kDay = 24 * 60 * 60;
constexpr uint64_t kMegabyte = 1024 * 1024;
// The largest 32-bit delay, about 68 years in seconds. An entry stamped 1000 is 1,699,999,000
// seconds old when the clock reads 1,700,000,000, which is still below this limit of
// 2,147,483,647.
constexpr int32_t kNeverExpires = 0x7fffffff;

// Reads in binary so that index files can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed by the end
// of the statement and the next line can rely on the content being there.
void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Copies into standard types, which the test macros can compare as a whole and print when they
// differ.
std::vector<std::string> Names(const dynamic_array<core::string>& names)
{
    std::vector<std::string> out;
    for (const core::string& name : names)
        out.emplace_back(name.c_str());
    return out;
}

class CachingManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = TestFolders::TemporaryFolder() + "/quarn-caching-XXXXXX";
        // mkdtemp replaces the six X's in place with a unique suffix, so the string must be
        // writable and holds the real path only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Library = pattern;
        ApplicationFolderPaths folders;
        folders.libraryPath = m_Library.c_str();
        // Has to happen before the first GetCachingManager, whose cache is expected below this
        // Library folder.
        SetApplicationFolders(folders);
    }
    void TearDown() override
    {
        // The manager goes first, while its folders and the paths it was set up with still exist.
        CleanupCachingManager();
        ResetApplicationFolders();
        DeleteIfExists(m_Library.c_str(), true);
    }

    // An entry folder below the folder, its "__data" of that many bytes (sparse: nothing is written),
    // its "__info" stamped with the time.
    static std::string MakeEntry(const std::string& folder, const std::string& relative, uint64_t bytes, int64_t time)
    {
        const std::string path = folder + "/" + relative;
        // EXPECT is used here, not ASSERT, because ASSERT returns without a value and does not
        // compile in a function that returns a string.
        EXPECT_TRUE(CreateDirectoryRecursive(path.c_str()));
        const int data = open((path + "/__data").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        EXPECT_GE(data, 0);
        EXPECT_EQ(ftruncate(data, static_cast<off_t>(bytes)), 0);
        close(data);
        dynamic_array<core::string> names(kMemTempAlloc);
        names.emplace_back("__data");
        // Needs the folder to exist already. A result of 0 means that nothing was written.
        EXPECT_GT(WriteEntryInfo(core::string(path.c_str()), names, static_cast<int32_t>(time)), 0u);
        return path;
    }

    std::string m_Library;
    LogCapture m_Log;
};

TEST(CacheIndexFiles, EntryAndRootFilesAreReadByTheirRules)
{
    // The last three members are the expected results. They are checked for refused texts too,
    // because a parse that fails may already have filled its outputs.
    struct Case
    {
        const char* what;
        const char* text;
        bool withList;
        bool read;
        int32_t timestamp;
        std::vector<std::string> names;
    };
    // With the list wanted, four non-empty lines are needed, so a count of 0 passes only if some
    // line follows it. The count limits what is taken: 1 with lines a and b gives only a, while 3
    // with the same two lines is refused but leaves both names behind. A first line of 0 or above
    // is refused before the timestamp is stored.
    const Case entries[] = {
        {"the four lines of one file", "-1\n1700000000\n1\n__data\n", true, true, 1700000000, {"__data"}},
        {"empty lines dropped", "\n-1\n\n1700000000\n1\n\n__data", true, true, 1700000000, {"__data"}},
        {"a first line of 0", "0\n1700000000\n1\n__data\n", true, false, 0, {}},
        {"a positive first line", "3\n1700000000\n1\n__data\n", true, false, 0, {}},
        {"three lines, the list wanted", "-1\n1700000000\n0\n", true, false, 1700000000, {}},
        {"three lines, no list wanted", "-1\n1700000000\n0\n", false, true, 1700000000, {}},
        {"a count of 0 and a line after it", "-1\n1700000000\n0\nextra\n", true, true, 1700000000, {}},
        {"fewer names than counted", "-1\n1700000000\n3\na\nb\n", true, false, 1700000000, {"a", "b"}},
        {"more lines than counted", "-1\n5\n1\na\nb\n", true, true, 5, {"a"}},
        {"no timestamp", "-1\n", true, false, 0, {}},
        {"nothing", "", true, false, 0, {}},
    };
    for (const Case& c : entries)
    {
        SCOPED_TRACE(c.what);
        int32_t timestamp = 0;
        dynamic_array<core::string> names(kMemTempAlloc);
        // A null list tells the parser that the names are not wanted, which is what lets three
        // lines pass.
        EXPECT_EQ(ParseEntryInfo(c.text, timestamp, c.withList ? &names : nullptr), c.read);
        EXPECT_EQ(timestamp, c.timestamp);
        EXPECT_EQ(Names(names), c.names);
    }

    struct RootCase
    {
        const char* what;
        const char* text;
        bool read;
        uint64_t expiration;
        uint64_t oldest;
    };
    const RootCase roots[] = {
        {"one line", "1999999999\n", true, 1999999999, 7},
        {"three lines", "1999999999\n1\n1700000000\n", true, 1999999999, 1700000000},
        {"a version of 0", "1999999999\n0\n1700000000\n", false, 1999999999, 7},
        {"a version without its third line", "1999999999\n1\n", false, 1999999999, 7},
        {"nothing", "\n\n", false, 0, 7},
    };
    for (const RootCase& c : roots)
    {
        SCOPED_TRACE(c.what);
        uint64_t expiration = 0;
        // Starts at 7, a value found in none of the texts, so that 7 afterwards proves the parser
        // left it alone.
        uint64_t oldest = 7;
        EXPECT_EQ(ParseRootInfo(c.text, expiration, oldest), c.read);
        EXPECT_EQ(expiration, c.expiration);
        EXPECT_EQ(oldest, c.oldest);
    }
}

TEST_F(CachingManagerTest, TheIndexFilesAreWrittenByteForByte)
{
    // The entry lies directly below the Library folder because the cache made further down uses
    // that folder as its root.
    const std::string entry = MakeEntry(m_Library, "props/0123", 10, 1700000000);
    EXPECT_EQ(Read(entry + "/__info"), "-1\n1700000000\n1\n__data\n");
    dynamic_array<core::string> names(kMemTempAlloc);
    EXPECT_EQ(WriteEntryInfo(core::string((m_Library + "/nowhere/at/all").c_str()), names, 1), 0u)
        << "a folder that does not exist";

    Write(m_Library + "/__info", "1999999999\n");
    Cache* cache = QUARN_NEW_ARGS(Cache, kMemFile, "Root", m_Library.c_str(), Cache::kUnlimitedBytes, false);
    cache->SetExpirationDelay(kNeverExpires); // the entry's fixed time lies years back
    cache->StartReadCacheIndex();
    // The scan may still be running after StartReadCacheIndex, so the expiration time and the
    // rewritten root file are looked at only after this wait.
    cache->WaitForReadCacheIndex(false);
    EXPECT_TRUE(cache->IsIndexReady());
    EXPECT_EQ(cache->GetExpirationTime(), 1999999999u) << "the root file's line 1";
    EXPECT_EQ(Read(m_Library + "/__info"), "1999999999\n1\n1700000000\n") << "the oldest entry's time";
    cache->Release();
}

TEST_F(CachingManagerTest, TheScanDeletesEntriesPastTheirDelayAndReadsVersionNumbers)
{
    // The stamps are relative to the present because this cache keeps its default delay. The
    // entries of 149 and 151 days stand one day either side of it, so a slow run cannot tip the
    // result.
    const int64_t now = GetCurrentTimeSeconds();
    const std::string root = m_Library + "/scan";
    const std::string old = MakeEntry(root, "old/aa", 100, now - 151 * kDay);
    // The number after the "@" in the folder's name is the version, here 7. The entry without one
    // gets 0.
    const std::string recent = MakeEntry(root, "recent/bb@7", 200, now - 149 * kDay);
    const std::string plain = MakeEntry(root, "plain/cc", 300, now - kDay);
    Cache* cache = QUARN_NEW_ARGS(Cache, kMemFile, "Scan", root.c_str(), Cache::kUnlimitedBytes, false);
    cache->StartReadCacheIndex();
    // A lookup while the scan may still run reads the entry's own file.
    core::string found(kMemTempAlloc);
    dynamic_array<core::string> names(kMemTempAlloc);
    EXPECT_TRUE(cache->FindEntry("plain/cc", found, names));
    cache->WaitForReadCacheIndex(false);

    EXPECT_FALSE(IsDirectoryCreated(old.c_str())) << "151 days unused";
    EXPECT_TRUE(IsDirectoryCreated(recent.c_str())) << "149 days unused";
    const dynamic_array<Cache::Entry> entries = cache->GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].path.c_str(), recent.c_str()) << "oldest first";
    EXPECT_EQ(entries[0].version, 7);
    EXPECT_STREQ(entries[1].path.c_str(), plain.c_str());
    EXPECT_EQ(entries[1].version, 0);
    // Each entry's files: its data and its "__info".
    EXPECT_EQ(cache->GetBytesUsed(), 500u + Read(recent + "/__info").size() + Read(plain + "/__info").size());
    cache->Release();
}

TEST_F(CachingManagerTest, MakingRoomDeletesTheOldestEntriesThatNothingUsesOrLocks)
{
    const std::string root = m_Library + "/room";
    Cache* cache = QUARN_NEW_ARGS(Cache, kMemFile, "Room", root.c_str(), 100 * kMegabyte, false);
    cache->SetExpirationDelay(kNeverExpires);
    std::vector<std::string> folders;
    for (int i = 0; i < 12; ++i)
    {
        // The stamps run from 1000 to 1011, so the loop index is also the order of age, with entry
        // 0 the oldest.
        folders.push_back(MakeEntry(root, "bundle" + std::to_string(i) + "/00", 10 * kMegabyte, 1000 + i));
        // The size is handed over here, not found by a scan. It covers the data alone, which is
        // why the totals below are exact multiples of 10 MB.
        cache->AddEntry(core::string(folders.back().c_str()), static_cast<int64_t>(10 * kMegabyte));
    }
    // Free space is unsigned and stops at 0 when the cache is over its maximum; 100 - 120 must not
    // wrap round to a huge value.
    ASSERT_EQ(cache->GetFreeSpace(), 0u) << "120 MB in a cache of 100 MB";
    cache->MarkEntryInUse(core::string(folders[0].c_str()));
    // A writer holding the second entry's lock file.
    Write(folders[1] + "/__lock", "");
    const int lock = open((folders[1] + "/__lock").c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    // LOCK_NB makes the test fail at once if the lock cannot be had, where a plain LOCK_EX would
    // hang.
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);

    // 20 MB over its maximum, the cache must lose 50 MB for 30 MB to be free.
    EXPECT_TRUE(cache->MakeRoom(30 * kMegabyte));
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        // Entries 0 and 1 are the oldest but are in use and locked, so the deletion passes over
        // them and takes 2 to 6, five times 10 MB. That leaves 0, 1 and 7 to 11: seven entries, 70
        // MB, with 30 MB free.
        const bool kept = i < 2 || i >= 7;
        EXPECT_EQ(IsDirectoryCreated(folders[static_cast<size_t>(i)].c_str()), kept);
    }
    EXPECT_EQ(cache->GetBytesUsed(), 70 * kMegabyte);
    EXPECT_GE(cache->GetFreeSpace(), 30 * kMegabyte);
    // No deletion can free 200 MB in a cache of 100 MB. The two protected entries must survive
    // even a request that cannot be met.
    EXPECT_FALSE(cache->MakeRoom(200 * kMegabyte)) << "more than the cache can hold";
    EXPECT_TRUE(IsDirectoryCreated(folders[0].c_str())) << "still in use";
    EXPECT_TRUE(IsDirectoryCreated(folders[1].c_str())) << "still locked";
    flock(lock, LOCK_UN);
    close(lock);
    EXPECT_TRUE(cache->UnmarkEntryInUse(core::string(folders[0].c_str())));
    // The entry was marked once, so a second unmarking finds nothing to take back and says so.
    EXPECT_FALSE(cache->UnmarkEntryInUse(core::string(folders[0].c_str())));
    cache->Release();
}

TEST_F(CachingManagerTest, TheManagerFindsEntriesByNameOrURLAndCleansItsTemporaryFolder)
{
    Hash128 version;
    for (uint8_t i = 0; i < 16; ++i)
        version.bytes[i] = i;
    // The name comes from the URL's last part, after a slash or a backslash, without its query and
    // extension. The version's 16 bytes follow as hex digits. A name given explicitly, as in the
    // next check, replaces the one from the URL.
    EXPECT_STREQ(MakeEntryRelativePath("http://host/b\\props.bundle?v=3", "", version).c_str(),
                 "props/000102030405060708090a0b0c0d0e0f");
    EXPECT_STREQ(MakeEntryRelativePath("http://host/x.bundle", "crates", version).c_str(),
                 "crates/000102030405060708090a0b0c0d0e0f");

    const std::string root = m_Library + "/QuarnCache";
    // Stamped with the present time, so that the default delay does not expire it before the
    // lookup.
    MakeEntry(root + "/Shared", "props/000102030405060708090a0b0c0d0e0f", 64, GetCurrentTimeSeconds());
    // A writer's folder whose lock is held stays; an abandoned one goes.
    ASSERT_TRUE(CreateDirectoryRecursive((root + "/Temp/held").c_str()));
    ASSERT_TRUE(CreateDirectoryRecursive((root + "/Temp/abandoned").c_str()));
    Write(root + "/Temp/held/__lock", "");
    Write(root + "/Temp/abandoned/__lock", "");
    const int lock = open((root + "/Temp/held/__lock").c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);

    // The entry, both temporary folders and the lock have to be in place before this first call:
    // the abandoned folder is expected to be gone below, with no separate call to clean up.
    CachingManager& manager = GetCachingManager();
    EXPECT_TRUE(manager.IsCompressionEnabled());
    ASSERT_NE(manager.GetDefaultCache(), nullptr);
    EXPECT_EQ(manager.GetCacheForWriting(), manager.GetDefaultCache());
    EXPECT_STREQ(manager.GetDefaultCache()->GetName().c_str(), "Shared");
    EXPECT_TRUE(IsDirectoryCreated((root + "/Temp/held").c_str()));
    EXPECT_FALSE(IsDirectoryCreated((root + "/Temp/abandoned").c_str()));
    flock(lock, LOCK_UN);
    close(lock);

    Cache* cache = nullptr;
    core::string entryPath(kMemTempAlloc);
    dynamic_array<core::string> names(kMemTempAlloc);
    ASSERT_TRUE(manager.FindCachedEntry("http://host/props.bundle?v=3", "", version, cache, entryPath, names));
    EXPECT_EQ(cache, manager.GetDefaultCache());
    EXPECT_STREQ(entryPath.c_str(), (root + "/Shared/props/000102030405060708090a0b0c0d0e0f").c_str());
    EXPECT_EQ(Names(names), (std::vector<std::string>{"__data"}));
    // Changing one byte makes a version that has no entry yet. The same version then names the
    // older-layout entry further down, so that lookup can succeed only through the older name.
    version.bytes[0] = 0xff;
    EXPECT_FALSE(manager.FindCachedEntry("", "props", version, cache, entryPath, names));

    // An entry of the older layout, named by the SHA-1 (values of sha1sum) of the URL's file name and the
    // version, moves into place.
    EXPECT_STREQ(MakeLegacyEntryName("http://host/props.bundle?v=3", Hash128()).c_str(),
                 "3fd184f0eb651612b33ff7b5b66ba5fe78f7ac8d");
    // In the older layout the entry's folder sits directly in the cache, with no folder for the
    // bundle's name above it.
    const std::string legacy = MakeEntry(root + "/Shared", MakeLegacyEntryName("http://host/props.bundle", version).c_str(),
                                         32, GetCurrentTimeSeconds());
    EXPECT_STREQ(MakeLegacyEntryName("http://host/props.bundle", version).c_str(),
                 "c1189205ca0cbb3dec0e01e637d63621a009d3a2");
    ASSERT_TRUE(manager.FindCachedEntry("http://host/props.bundle", "", version, cache, entryPath, names));
    EXPECT_EQ(cache, manager.GetCacheForWriting());
    EXPECT_STREQ(entryPath.c_str(), (root + "/Shared/props/ff0102030405060708090a0b0c0d0e0f").c_str());
    EXPECT_TRUE(IsFileCreated((entryPath + "/__data").c_str()));
    EXPECT_FALSE(IsDirectoryCreated(legacy.c_str())) << "moved, not copied";
    EXPECT_EQ(Names(names), (std::vector<std::string>{"__data"}));

    const core::string temp = GetCachingTempDirectory();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the path begins with the Temp folder.
    EXPECT_EQ(std::string(temp.c_str()).rfind(root + "/Temp/", 0), 0u) << temp.c_str();
    EXPECT_TRUE(IsDirectoryCreated(temp.c_str()));
}
} // namespace CachingManagerTestsLocal
