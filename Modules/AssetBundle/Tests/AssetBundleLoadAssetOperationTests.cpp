// The asset load operation over a bundle written by the bundle writer: the entries it takes (all assets
// or the first of the type), a request read before it is done waiting until it is integrated, a bundle
// unloaded before the request, and an unused-asset collection while the load is pending keeping what
// the load will integrate.
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadAssetOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"
#include "Tools/AssetBundleWriter/CrateBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace AssetBundleLoadAssetOperationTests
{
// Writes a small bundle into the test's folder and opens it anew for each test, so a test may
// unload it or leave a load pending.
class AssetBundleLoadAssetOperationTest : public AssetBundleTestFixture
{
protected:
    void SetUp() override
    {
        AssetBundleTestFixture::SetUp();
        const CrateBundle crates;
        AssetBundleDescription description = crates.Describe("crates");
        // The crate brings its transform and its lid; the note itself.
        description.preloads = {{description.objects[0], description.objects[1], description.objects[2],
                                 description.objects[3]},
                                {description.objects[4]}};
        std::string error;
        ASSERT_TRUE(WriteAssetBundle(m_Folder / "crates", description, &error)) << error;
        m_Bundle = OpenAssetBundleFile((m_Folder / "crates").c_str());
        ASSERT_NE(m_Bundle, nullptr) << m_Log.GetConsoleText().c_str();
    }
    void TearDown() override
    {
        // Pending loads must end before the bundle goes, since they would otherwise integrate
        // objects of files that are being closed. The collection test leaves one behind.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        if (m_Bundle != nullptr)
            UnloadAssetBundle(*m_Bundle, true);
        AssetBundleTestFixture::TearDown();
    }
    // Null when the set-up failed before the open or the test has unloaded the bundle. A test that
    // unloads it must reset this, or the tear-down would unload a destroyed object.
    AssetBundle* m_Bundle = nullptr;
};

TEST_F(AssetBundleLoadAssetOperationTest, TheRequestTakesTheEntriesOfTheTypeAndItsAssetWaitsUntilIntegrated)
{
    struct Case
    {
        const char* what;
        const char* name;
        // Null lets every type through.
        const TypeRecord* type;
        bool allAssets;
        size_t results;
        const char* asset;
    };
    // The name selects the bundle's entry, not the object's own name: "Crate" narrowed to
    // PreloadData yields the object called "Note". An empty name matches all three entries, of
    // which only the first is taken when allAssets is false.
    const Case cases[] = {
        {"the first of the type", "Crate", GameObject::GetTypeStatic(), false, 1, "Crate"},
        {"a name's entries of another type", "Crate", PreloadData::GetTypeStatic(), true, 1, "Note"},
        {"every entry of any type", "", nullptr, true, 3, "Crate"},
        {"the first of any type", "", nullptr, false, 1, "Crate"},
        {"a name that matches nothing", "Barrel", nullptr, true, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AssetBundleLoadAssetOperation* operation =
            AssetBundleLoadAssetOperation::Create(m_Bundle->GetInstanceID(), c.name, AssetTypeFilter{c.type}, c.allAssets);
        EXPECT_EQ(operation->GetResults().size(), c.results);
        Object* asset = operation->GetAsset();
        // The test itself never waits, so a finished operation here means that reading the result
        // brought the load to its end.
        EXPECT_TRUE(operation->IsDone()) << "read before done, it waited";
        if (c.asset == nullptr)
            EXPECT_EQ(asset, nullptr);
        else
        {
            ASSERT_NE(asset, nullptr);
            EXPECT_STREQ(asset->GetName(), c.asset);
        }
        operation->Release();
    }
    EXPECT_FALSE(m_Log.HasEntryContaining("already unloaded")) << m_Log.GetConsoleText().c_str();
}

TEST_F(AssetBundleLoadAssetOperationTest, ARequestOnAnUnloadedBundleCompletesEmptyWithAWarning)
{
    // Kept before the unload destroys the bundle. The operation takes an ID rather than a pointer,
    // which is why it can be created for a bundle that no longer exists.
    const int32_t bundleID = m_Bundle->GetInstanceID();
    UnloadAssetBundle(*m_Bundle, true);
    m_Bundle = nullptr;
    AssetBundleLoadAssetOperation* operation = AssetBundleLoadAssetOperation::Create(bundleID, "Crate", AssetTypeFilter{}, false);
    EXPECT_EQ(operation->GetAsset(), nullptr);
    // An operation that finds no bundle must still finish, or a script waiting for it would never
    // go on.
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(m_Log.HasEntryContaining("AssetBundleRequest won't complete. Asset bundle")) << m_Log.GetConsoleText().c_str();
    operation->Release();
}

TEST_F(AssetBundleLoadAssetOperationTest, ACollectionWhileALoadIsPendingKeepsWhatTheLoadWillIntegrate)
{
    // The note stays loaded; the request for it is pending while the collection runs.
    const int32_t note = m_Bundle->FindAssets("Note").first->second.asset.GetInstanceID();
    // The later check proves something only if the note is alive before the collection.
    ASSERT_NE(FindLiveObject(note), nullptr);
    // Held to the end of the test body, so the preload manager cannot finish the load between the
    // checks. It is unlocked before the tear-down, which waits for that same load.
    Mutex::AutoLock hold(GetPreloadManager().GetSuspensionMutex());
    AssetBundleLoadAssetOperation* operation =
        AssetBundleLoadAssetOperation::Create(m_Bundle->GetInstanceID(), "Note", AssetTypeFilter{PreloadData::GetTypeStatic()}, false);
    // The IDs reported here are what the collection has to treat as roots.
    dynamic_array<int32_t> pending(kMemTempAlloc);
    GetIAssetBundle()->CollectPendingAssetLoads(pending);
    EXPECT_NE(std::find(pending.begin(), pending.end(), note), pending.end());
    GarbageCollectSharedAssets(false, false);
    EXPECT_NE(FindLiveObject(note), nullptr) << "a root while the load is pending";
    operation->Release();
    // Emptied so that the next search cannot find the ID left by the first call.
    pending.clear();
    GetIAssetBundle()->CollectPendingAssetLoads(pending);
    EXPECT_NE(std::find(pending.begin(), pending.end(), note), pending.end()) << "the preload manager still holds it";
}
} // namespace AssetBundleLoadAssetOperationTests
