// A download's load into the bundle cache over a temporary Library folder: the bundle fed in pieces of
// 1, 4096 and 131072 bytes becomes a cache entry ("__data" and its "__info") and loads; a second
// request is served from the cache with no data fed; a damaged entry is deleted and the feed goes on;
// a loaded bundle's entry is in use (never evicted) until the bundle is unloaded.
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestFixture.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"
#include "Tools/AssetBundleWriter/CrateBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace AssetBundleLoadFromCacheOperationTests
{
constexpr const char* kURL = "https://host/bundles/crates.bundle?v=2";

class AssetBundleLoadFromCacheOperationTest : public AssetBundleTestFixture
{
protected:
    void SetUp() override
    {
        AssetBundleTestFixture::SetUp();
        m_Library = m_Folder / "Library";
        ASSERT_TRUE(CreateDirectoryRecursive(m_Library.c_str()));
        ApplicationFolderPaths folders;
        folders.libraryPath = m_Library.c_str();
        SetApplicationFolders(folders);
        const CrateBundle crates;
        std::string error;
        ASSERT_TRUE(WriteAssetBundle(m_Folder / "crates", crates.Describe("crates"), &error)) << error;
        std::ifstream in(m_Folder / "crates", std::ios::binary);
        m_Bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        CleanupCachingManager();
        ResetApplicationFolders();
        AssetBundleTestFixture::TearDown();
    }

    static Hash128 Version(uint8_t first)
    {
        Hash128 version;
        version.bytes[0] = first;
        return version;
    }
    // The download's bundle: the cache tried first, else the bytes fed in pieces of that size.
    AssetBundle* Download(const Hash128& version, size_t piece, bool* fromCache)
    {
        AssetBundleLoadFromCacheAsyncOperation* operation =
            AssetBundleLoadFromCacheAsyncOperation::Create(kURL, "", version, 0);
        *fromCache = operation->TryLoadFromCache();
        if (!*fromCache)
        {
            for (size_t at = 0; at < m_Bytes.size(); at += piece)
                EXPECT_TRUE(operation->FeedChunk(m_Bytes.data() + at, std::min(piece, m_Bytes.size() - at)));
            EXPECT_TRUE(operation->FinishConversion()) << operation->GetErrorMessage().c_str();
        }
        operation->EndFeeding(); // the download's reference
        AssetBundle* bundle = operation->FinishDownload();
        operation->Release();
        return bundle;
    }

    std::string m_Library;
    std::vector<uint8_t> m_Bytes;
};

TEST_F(AssetBundleLoadFromCacheOperationTest, AFedDownloadBecomesACacheEntryThatTheNextRequestLoads)
{
    uint8_t next = 1;
    for (size_t piece : {size_t(1), size_t(4096), size_t(131072)})
    {
        SCOPED_TRACE(piece);
        const Hash128 version = Version(next++);
        bool fromCache = true;
        AssetBundle* bundle = Download(version, piece, &fromCache);
        EXPECT_FALSE(fromCache);
        ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
        const std::string entry = m_Library + "/QuarnCache/Shared/crates/" + Hash128ToString(version).c_str();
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
    UnloadAssetBundle(*bundle, true);
    const std::string entry = m_Library + "/QuarnCache/Shared/crates/" + Hash128ToString(version).c_str();
    std::ofstream(entry + "/__data", std::ios::binary | std::ios::trunc) << "not an archive";

    bundle = Download(version, 4096, &fromCache);
    EXPECT_FALSE(fromCache) << "the damaged entry was refused";
    ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
    EXPECT_STREQ(bundle->GetBackingFile().c_str(), entry.c_str()) << "written again";
    UnloadAssetBundle(*bundle, true);
}

TEST_F(AssetBundleLoadFromCacheOperationTest, ALoadedBundlesEntryIsInUseUntilItIsUnloaded)
{
    constexpr uint64_t kMoreThanAnyVolume = uint64_t(1) << 60;
    bool fromCache = true;
    AssetBundle* bundle = Download(Version(5), 4096, &fromCache);
    ASSERT_NE(bundle, nullptr);
    const std::string entry = bundle->GetBackingFile().c_str();
    Cache& cache = *GetCachingManager().GetDefaultCache();
    EXPECT_FALSE(cache.MakeRoom(kMoreThanAnyVolume));
    EXPECT_TRUE(IsDirectoryCreated(entry.c_str())) << "in use: never evicted";
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(cache.MakeRoom(kMoreThanAnyVolume));
    EXPECT_FALSE(IsDirectoryCreated(entry.c_str())) << "released by the unload, then evicted";
}
} // namespace AssetBundleLoadFromCacheOperationTests
