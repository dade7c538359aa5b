// The order of the locks that destruction and loading share: a file load takes the persistent
// manager's locks and then the registry's, a batch commit the unused-asset collection's and then the
// registry's, so nothing may take either of the others while it holds the registry's. Destroy
// callbacks (a destroy event here; PreDestroyCleanup alike) run during every destroy path and may
// destroy a loaded asset or commit a batch. ThreadSanitizer reports a lock taken in both orders even
// when no second thread waits; a loading thread running meanwhile would deadlock.
#include "Runtime/BaseClasses/BatchDeleteObjects.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ObjectLockOrderTestsLocal
{
class ObjectLockOrderTest : public testing::Test
{
protected:
    void SetUp() override { InitPathNamePersistentManager(); }
    void TearDown() override
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfType(FileTestAsset::GetTypeStatic(), objects);
        for (Object* object : objects)
            DestroySingleObject(object);
        CleanupPersistentManager();
    }

    // Loads every asset of a new file whose IDs were handed out before, so the load looks each one
    // up in the registry while it holds the persistent manager's locks; their IDs.
    std::vector<int32_t> LoadAssets(size_t count)
    {
        std::vector<int64_t> pathIDs;
        for (size_t i = 1; i <= count; ++i)
            pathIDs.push_back(static_cast<int64_t>(i));
        const std::string path = m_Folder.Write("assets", WriteSerializedFile(AssetFile(20, false, pathIDs)));
        std::vector<int32_t> ids;
        for (int64_t pathID : pathIDs)
            ids.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), pathID));
        GetPersistentManager().LoadFileCompletely(path.c_str());
        return ids;
    }

    TemporaryFolder m_Folder;
};

struct DestroyPath
{
    const char* name;
    void (*destroy)(Object& object);
};
const DestroyPath kDestroyPaths[] = {
    {"DestroySingleObject", [](Object& object) { DestroySingleObject(&object); }},
    {"DestroyObjectByInstanceID", [](Object& object) { DestroyObjectByInstanceID(object.GetInstanceID(), true); }},
    {"DeleteObjectsBatched",
     [](Object& object) {
         const int32_t id = object.GetInstanceID();
         DeleteObjectsBatched(&id, 1);
     }},
};

// A run-time object whose destroy event runs `action` with `target`.
FileTestAsset* MakeHost(ObjectEventCallback action, int32_t* target)
{
    FileTestAsset* host = Object::Produce<FileTestAsset>();
    host->AddEvent(action, target);
    return host;
}

void DestroyTargetWhenDestroyed(void* userData, Object*, ObjectEventKind kind)
{
    if (kind == ObjectEventKind::Destroy)
        DestroySingleObject(FindLiveObject(*static_cast<int32_t*>(userData)));
}

void BatchDeleteTargetWhenDestroyed(void* userData, Object*, ObjectEventKind kind)
{
    if (kind != ObjectEventKind::Destroy)
        return;
    BatchDelete batch = CreateBatchDelete(1);
    AddToBatchDelete(batch, FindLiveObject(*static_cast<int32_t*>(userData)));
    CommitBatchDelete(batch);
}
} // namespace ObjectLockOrderTestsLocal

using namespace ObjectLockOrderTestsLocal;

TEST_F(ObjectLockOrderTest, DestroyCallbackDestroysALoadedAssetWhenItsHostGoesByAnyPathAfterAFileLoad)
{
    std::vector<int32_t> assets = LoadAssets(std::size(kDestroyPaths));
    for (size_t i = 0; i < std::size(kDestroyPaths); ++i)
    {
        const DestroyPath& path = kDestroyPaths[i];
        SCOPED_TRACE(path.name);
        ASSERT_NE(FindLiveObject(assets[i]), nullptr);
        ASSERT_TRUE(FindLiveObject(assets[i])->IsPersistent());
        FileTestAsset* host = MakeHost(&DestroyTargetWhenDestroyed, &assets[i]);
        const int32_t hostID = host->GetInstanceID();
        path.destroy(*host);
        EXPECT_EQ(FindLiveObject(hostID), nullptr);
        EXPECT_EQ(FindLiveObject(assets[i]), nullptr);
        // Destroyed, not unloaded: its file no longer offers it.
        EXPECT_FALSE(GetPersistentManager().IsObjectAvailable(assets[i]));
    }
}

TEST_F(ObjectLockOrderTest, DestroyCallbackCommitsABatchWhenItsHostGoesByAnyPathAfterABatchCommit)
{
    const std::vector<int32_t> assets = LoadAssets(1);
    // A batch commit of its own first: the collection's lock, then the registry's.
    DeleteObjectsBatched(assets.data(), assets.size());
    ASSERT_EQ(FindLiveObject(assets[0]), nullptr);
    for (const DestroyPath& path : kDestroyPaths)
    {
        SCOPED_TRACE(path.name);
        int32_t targetID = Object::Produce<FileTestAsset>()->GetInstanceID();
        FileTestAsset* host = MakeHost(&BatchDeleteTargetWhenDestroyed, &targetID);
        const int32_t hostID = host->GetInstanceID();
        path.destroy(*host);
        EXPECT_EQ(FindLiveObject(hostID), nullptr);
        EXPECT_EQ(FindLiveObject(targetID), nullptr);
    }
}
