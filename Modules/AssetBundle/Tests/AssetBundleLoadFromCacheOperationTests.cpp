// A download's load into the bundle cache over a temporary Library folder: the bundle fed in pieces of
// 1, 4096 and 131072 bytes becomes a cache entry ("__data" and its "__info") and loads; a cache that
// cannot take it (no room, no temporary folder) warns and the load goes to memory; a second
// request is served from the cache with no data fed; a damaged entry is deleted and the feed goes on;
// a cache write failing after its target was chosen ends the load with code 3;
// a loaded bundle's entry is in use (never evicted) until the bundle is unloaded. A read-only cache
// serves its entries where they lie and changes nothing in its folder: an expired or damaged entry
// stays, and new entries written for it go to the default cache's folder.
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Tests/CrateCacheTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/CachingUtilities.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace AssetBundleLoadFromCacheOperationTests
{
// The cache folder expected for this address is "crates": neither the extension nor the query
// becomes part of it.
constexpr const char* kURL = "https://host/bundles/crates.bundle?v=2";

class AssetBundleLoadFromCacheOperationTest : public CrateCacheTestFixture
{
protected:
    // Versions that differ in their first byte get separate entry folders, so one download does
    // not meet another's entry by accident.
    static Hash128 Version(uint8_t first)
    {
        Hash128 version;
        version.bytes[0] = first;
        return version;
    }
    // The download's bundle: the cache tried first, else the bytes fed in pieces of that size.
    AssetBundle* Download(const Hash128& version, size_t piece, bool* fromCache)
    {
        // The operation is held by two references, one given up by EndFeeding and one by Release,
        // so it can still be asked for the bundle after the feeding has ended.
        AssetBundleLoadFromCacheAsyncOperation* operation =
            AssetBundleLoadFromCacheAsyncOperation::Create(kURL, "", version, 0);
        *fromCache = operation->TryLoadFromCache();
        if (!*fromCache)
        {
            // The last piece is cut to what remains: 10000 bytes in pieces of 4096 go in as 4096,
            // 4096 and 1808.
            for (size_t at = 0; at < m_Bytes.size(); at += piece)
                EXPECT_TRUE(operation->FeedChunk(m_Bytes.data() + at, std::min(piece, m_Bytes.size() - at)));
            // Reached on the fed path alone; a bundle found in the cache has nothing to convert.
            EXPECT_TRUE(operation->FinishConversion()) << operation->GetErrorMessage().c_str();
        }
        operation->EndFeeding(); // the download's reference
        AssetBundle* bundle = operation->FinishDownload();
        operation->Release();
        return bundle;
    }

};

TEST_F(AssetBundleLoadFromCacheOperationTest, AFedDownloadBecomesACacheEntryThatTheNextRequestLoads)
{
    // A new version for each piece size makes the first download of every round miss the cache,
    // whatever the rounds before it stored.
    uint8_t next = 1;
    for (size_t piece : {size_t(1), size_t(4096), size_t(131072)})
    {
        SCOPED_TRACE(piece);
        const Hash128 version = Version(next++);
        // Starts as the opposite of what is expected, so the check below fails if the download
        // leaves it unset.
        bool fromCache = true;
        AssetBundle* bundle = Download(version, piece, &fromCache);
        EXPECT_FALSE(fromCache);
        ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
        const std::string entry = m_Library + "/QuarnCache/Shared/crates/" + Hash128ToString(version).c_str();
        // The backing path of a cached bundle is the entry's folder, not the "__data" file inside
        // it.
        EXPECT_STREQ(bundle->GetBackingFile().c_str(), entry.c_str());
        EXPECT_TRUE(bundle->IsBackingFileCached());
        EXPECT_NE(bundle->FindAsset("Crate", GameObject::GetTypeStatic()), nullptr);
        UnloadAssetBundle(*bundle, true);
        EXPECT_TRUE(IsFileCreated((entry + "/__data").c_str())) << "the entry stays for the cache";
        EXPECT_FALSE(IsFileCreated((entry + "/__lock").c_str()));
        int32_t timestamp = 0;
        dynamic_array<core::string> names(kMemTempAlloc);
        ASSERT_TRUE(ReadEntryInfo(core::string(entry.c_str()), timestamp, &names));
        ASSERT_EQ(names.size(), 1u);
        EXPECT_STREQ(names[0].c_str(), "__data");

        // Same version again, after the unload: the entry just written must be enough on its own.
        bundle = Download(version, piece, &fromCache);
        EXPECT_TRUE(fromCache) << "no data fed";
        ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
        EXPECT_STREQ(bundle->GetBackingFile().c_str(), entry.c_str());
        UnloadAssetBundle(*bundle, true);
    }
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
}

TEST_F(AssetBundleLoadFromCacheOperationTest, ADamagedEntryIsDeletedAndTheDownloadGoesOn)
{
    const Hash128 version = Version(9);
    bool fromCache = true;
    AssetBundle* bundle = Download(version, 4096, &fromCache);
    ASSERT_NE(bundle, nullptr);
    // Unloaded before its data is overwritten, so that no open archive reads from the file and the
    // entry is no longer in use.
    UnloadAssetBundle(*bundle, true);
    const std::string entry = m_Library + "/QuarnCache/Shared/crates/" + Hash128ToString(version).c_str();
    // The temporary stream is closed at the end of the statement, so the damage is on disk before
    // the next download looks.
    std::ofstream(entry + "/__data", std::ios::binary | std::ios::trunc) << "not an archive";

    bundle = Download(version, 4096, &fromCache);
    EXPECT_FALSE(fromCache) << "the damaged entry was refused";
    ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
    // The same path as before shows that the refused entry made way for a new one instead of
    // blocking it.
    EXPECT_STREQ(bundle->GetBackingFile().c_str(), entry.c_str()) << "written again";
    UnloadAssetBundle(*bundle, true);
}

TEST_F(AssetBundleLoadFromCacheOperationTest, ALoadedBundlesEntryIsInUseUntilItIsUnloaded)
{
    // 2^60 bytes is more room than can be made, so MakeRoom returns false both times. What counts
    // is its side effect: it evicts whatever it may, which makes the entry's folder show whether
    // it was in use.
    constexpr uint64_t kMoreThanAnyVolume = uint64_t(1) << 60;
    bool fromCache = true;
    AssetBundle* bundle = Download(Version(5), 4096, &fromCache);
    ASSERT_NE(bundle, nullptr);
    // Copied, because the path is still checked after the bundle has been destroyed.
    const std::string entry = bundle->GetBackingFile().c_str();
    Cache& cache = *GetCachingManager().GetDefaultCache();
    EXPECT_FALSE(cache.MakeRoom(kMoreThanAnyVolume));
    EXPECT_TRUE(IsDirectoryCreated(entry.c_str())) << "in use: never evicted";
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(cache.MakeRoom(kMoreThanAnyVolume));
    EXPECT_FALSE(IsDirectoryCreated(entry.c_str())) << "released by the unload, then evicted";
}

TEST_F(AssetBundleLoadFromCacheOperationTest, ACacheThatCannotTakeTheEntryWarnsAndTheLoadGoesToMemory)
{
    struct Case
    {
        const char* what;
        // True limits the cache to one byte; false puts a plain file where the temporary folder
        // belongs.
        bool fullCache;
        const char* warning;
    };
    const Case cases[] = {
        {"no room", true, "Not enough space in cache to write file '"},
        {"no temporary folder", false, "Couldn't create temporary cache directory ''!"},
    };
    uint8_t next = 20;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this a warning from the case before could satisfy the check of this one.
        m_Log.Clear();
        // Each case starts with a new manager, so the one-byte limit of the first does not carry
        // over to the second, which has to fail for its own reason.
        CleanupCachingManager();
        const std::string temp = m_Library + "/QuarnCache/Temp";
        DeleteIfExists(temp.c_str(), true);
        if (!c.fullCache)
            std::ofstream(temp) << "a file where the folder goes";
        if (c.fullCache)
            GetCachingManager().GetDefaultCache()->SetMaximumBytes(1);
        const Hash128 version = Version(next++);
        bool fromCache = true;
        AssetBundle* bundle = Download(version, 4096, &fromCache);
        EXPECT_FALSE(fromCache);
        ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
        const std::string backing = bundle->GetBackingFile().c_str();
        // A search that may match only at position 0 is a prefix test: the bundle was read from
        // the memory file system.
        EXPECT_EQ(backing.rfind("mem:/", 0), 0u) << backing;
        // Not cached, so the unload deletes the file and gives back the memory file system instead
        // of calling the cache.
        EXPECT_FALSE(bundle->IsBackingFileCached());
        EXPECT_TRUE(m_Log.HasEntryContaining(c.warning)) << m_Log.GetConsoleText().c_str();
        EXPECT_FALSE(IsDirectoryCreated((m_Library + "/QuarnCache/Shared/crates/" + Hash128ToString(version).c_str()).c_str()));
        UnloadAssetBundle(*bundle, true);
        // Removes the blocking file, or the folder if one was made, so that the path is free
        // again.
        DeleteIfExists(temp.c_str(), true);
    }
}

TEST_F(AssetBundleLoadFromCacheOperationTest, ACacheWriteFailingAfterItsTargetWasChosenEndsTheLoadWithCode3)
{
    // The converter writes only into the temporary folder, so a folder of the cache replaced by a file after
    // every byte was fed is met by the write into place, on this thread.
    struct Case
    {
        const char* what;
        const char* blocked; // under the Library folder
        const char* message;
    };
    const Case cases[] = {
        {"the cache's folder", "/QuarnCache/Shared", "Couldn't create cache folder '"},
        {"the bundle's folder in the cache", "/QuarnCache/Shared/crates", "Couldn't create cache folder '"},
    };
    uint8_t next = 40;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Log.Clear();
        CleanupCachingManager();
        // Clears what the previous case stored, so both cases start without the cache's folder.
        DeleteIfExists((m_Library + "/QuarnCache/Shared").c_str(), true);
        AssetBundleLoadFromCacheAsyncOperation* operation =
            AssetBundleLoadFromCacheAsyncOperation::Create(kURL, "", Version(next++), 0);
        // The version is new, so the load has to go through the feed; a hit would never reach the
        // write that is meant to fail.
        ASSERT_FALSE(operation->TryLoadFromCache());
        for (size_t at = 0; at < m_Bytes.size(); at += 4096)
            EXPECT_TRUE(operation->FeedChunk(m_Bytes.data() + at, std::min<size_t>(4096, m_Bytes.size() - at)));
        const std::string blocked = m_Library + c.blocked;
        DeleteIfExists(blocked.c_str(), true);
        // The parent has to exist before a file can be created in it. In the second case "Shared"
        // may be missing and is made here, so that "crates" can be put inside it as a file.
        CreateDirectoryRecursive(DeleteLastPathNameComponent(core::string(blocked.c_str())).c_str());
        std::ofstream(blocked) << "a file where the folder goes";

        // The pieces were all accepted above, so the failure shows up at this call and not while
        // feeding.
        EXPECT_FALSE(operation->FinishConversion());
        EXPECT_EQ(operation->GetResult(), AssetBundleLoadResult::kCacheFailed);
        EXPECT_NE(operation->GetErrorMessage().find(c.message), core::string::npos) << operation->GetErrorMessage().c_str();
        // A failed load is closed like a good one: the download's reference is given up, the
        // result is asked for and is null, then the last reference goes.
        operation->EndFeeding();
        EXPECT_EQ(operation->FinishDownload(), nullptr);
        operation->Release();
        DeleteIfExists(blocked.c_str(), false);
    }
}

TEST_F(AssetBundleLoadFromCacheOperationTest, AReadOnlyCacheServesItsEntriesInPlaceAndWritesNothingInItsFolder)
{
    constexpr int32_t kDay = 86400;
    // Lies outside the Library folder's cache, so what is written to the default cache cannot be
    // mistaken for a change here.
    const std::string shipped = m_Folder / "Shipped";
    const auto entryIn = [](const std::string& root, const Hash128& version) {
        return root + "/crates/" + Hash128ToString(version).c_str();
    };
    dynamic_array<core::string> names(kMemTempAlloc);
    names.emplace_back("__data");
    // A good entry, one unused for 151 days, and a damaged one.
    const struct
    {
        Hash128 version;
        // Seconds since the last use, taken off the current time when the info is written: 151
        // days are 151 * 86400 = 13046400.
        int32_t age;
        bool damaged;
    } entries[] = {{Version(3), 0, false}, {Version(4), 151 * kDay, false}, {Version(6), 0, true}};
    for (const auto& entry : entries)
    {
        const std::string folder = entryIn(shipped, entry.version);
        ASSERT_TRUE(CreateDirectoryRecursive(folder.c_str()));
        std::ofstream data(folder + "/__data", std::ios::binary);
        if (entry.damaged)
            data << "not an archive";
        else
            data.write(reinterpret_cast<const char*>(m_Bytes.data()), static_cast<std::streamsize>(m_Bytes.size()));
        // Closed explicitly so that the bytes are on disk before the entry's info is written
        // beside them.
        data.close();
        ASSERT_NE(WriteEntryInfo(core::string(folder.c_str()), names,
                                 static_cast<int32_t>(GetCurrentTimeSeconds()) - entry.age),
                  0u);
    }
    // The info is read before the load and compared after it, as its text would change if the load
    // recorded a new last use.
    const std::string goodInfo = entryIn(shipped, Version(3)) + "/__info";
    core::string infoBefore(kMemTempAlloc);
    ASSERT_TRUE(ReadStringFromFile(infoBefore, goodInfo.c_str()));
    CachingManager& manager = GetCachingManager();
    Cache* readOnly = manager.AddCache("Shipped", shipped.c_str(), Cache::kUnlimitedBytes, true);
    // The index must be complete before its entries are counted.
    readOnly->WaitForReadCacheIndex(false);
    // Three folders give two entries. The damaged one is among them: indexing does not notice bad
    // data, which shows only when the entry is loaded.
    EXPECT_EQ(readOnly->GetEntries().size(), 2u) << "the expired entry is not indexed";
    EXPECT_TRUE(IsDirectoryCreated(entryIn(shipped, Version(4)).c_str())) << "nor deleted";
    EXPECT_FALSE(IsFileCreated((shipped + "/__info").c_str())) << "no root file written";

    bool fromCache = false;
    AssetBundle* bundle = Download(Version(3), 4096, &fromCache);
    EXPECT_TRUE(fromCache);
    ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
    // With an empty path ReleaseAssetBundleBackingPath returns at once, so the unload touches
    // nothing in the shipped folder.
    EXPECT_TRUE(bundle->GetBackingFile().empty()) << "read where it lies, nothing to release";
    core::string infoAfter(kMemTempAlloc);
    ASSERT_TRUE(ReadStringFromFile(infoAfter, goodInfo.c_str()));
    EXPECT_STREQ(infoAfter.c_str(), infoBefore.c_str()) << "its last use is not written";
    UnloadAssetBundle(*bundle, true);

    const std::string shared = m_Library + "/QuarnCache/Shared";
    // Both miss for different reasons: version 4 was left out of the index as expired, while
    // version 6 is indexed but its archive cannot be read. Either way the bytes are fed and the
    // new entry goes to the default cache.
    for (const Hash128& version : {Version(4), Version(6)})
    {
        SCOPED_TRACE(Hash128ToString(version).c_str());
        bundle = Download(version, 4096, &fromCache);
        EXPECT_FALSE(fromCache);
        ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
        EXPECT_STREQ(bundle->GetBackingFile().c_str(), entryIn(shared, version).c_str());
        // A writable cache would have deleted the damaged entry; here both old data files must
        // survive the new download.
        EXPECT_TRUE(IsFileCreated((entryIn(shipped, version) + "/__data").c_str())) << "left in place";
        UnloadAssetBundle(*bundle, true);
    }

    // Written for the read-only cache: into the default cache's folder.
    manager.SetCacheForWriting(readOnly);
    bundle = Download(Version(8), 4096, &fromCache);
    EXPECT_FALSE(fromCache);
    ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
    EXPECT_STREQ(bundle->GetBackingFile().c_str(), entryIn(shared, Version(8)).c_str());
    EXPECT_FALSE(IsDirectoryCreated(entryIn(shipped, Version(8)).c_str()));
    UnloadAssetBundle(*bundle, true);
    // False means that there was no mark left to drop: the unload had already released the entry,
    // although the read-only cache was the one chosen for writing and the entry lies in another
    // cache's folder.
    EXPECT_FALSE(readOnly->UnmarkEntryInUse(core::string(entryIn(shared, Version(8)).c_str())))
        << "released by the unload";
    // One error in the whole test, from version 6. The expired entry and the redirected write must
    // pass without any.
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 1) << "the damaged entry's read: " << m_Log.GetConsoleText().c_str();
}
} // namespace AssetBundleLoadFromCacheOperationTests
