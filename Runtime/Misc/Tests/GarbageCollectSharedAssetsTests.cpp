// Unloading unused assets: what reachability keeps and what it frees, and the log line.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Tests/ComponentTestClasses.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"

#include <gtest/gtest.h>

namespace GarbageCollectSharedAssetsTestsLocal
{
const char* const kTransformOnly[] = {"Transform", nullptr};

class UnloadUnusedAssetsTest : public testing::Test
{
protected:
    void SetUp() override { EnsureComponentTestModule(); }
    void TearDown() override
    {
        // Any of these may be gone already, freed by the pass under test, so each is looked up by
        // ID. Game objects go through the high-level call and the rest are destroyed as single
        // objects.
        for (int32_t id : m_Made)
        {
            Object* object = FindLiveObject(id);
            if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
                DestroyObjectHighLevel(gameObject);
            else if (object != nullptr)
                DestroySingleObject(object);
        }
    }
    // A persistent asset (as if loaded from a file).
    TestAsset& MakeAsset(uint32_t hideFlags = 0)
    {
        TestAsset* asset = Object::Produce<TestAsset>();
        // An object without this mark would be a root when a pass keeps non-persistent objects, so
        // an asset under test would survive there without being referenced.
        asset->SetIsPersistent(true);
        asset->SetHideFlags(hideFlags);
        m_Made.push_back(asset->GetInstanceID());
        return *asset;
    }
    GameObject& MakeSceneObject()
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Scene", kTransformOnly);
        m_Made.push_back(gameObject.GetInstanceID());
        return gameObject;
    }
    static bool Alive(const Object& object, int32_t id) { return FindLiveObject(id) == &object; }

    LogCapture m_Log;
    std::vector<int32_t> m_Made;
};

// Global because the callback is handed just the collector; the test that fills it clears it again
// so that no later test has extra roots.
std::vector<int32_t> g_ExtraRoots;
void MarkExtraRoots(GenericSlowGarbageCollector& collector)
{
    for (int32_t id : g_ExtraRoots)
        MarkInstanceID(id, collector);
}
} // namespace GarbageCollectSharedAssetsTestsLocal

using namespace GarbageCollectSharedAssetsTestsLocal;

TEST_F(UnloadUnusedAssetsTest, UnreferencedAssetsAreUnloadedAndReachableOnesKeptWhenCollecting)
{
    TestAsset& used = MakeAsset();
    TestAsset& chained = MakeAsset(); // reached through `used`
    TestAsset& unused = MakeAsset();
    TestAsset& unusedChain = MakeAsset(); // referenced only by an unused asset
    TestAsset& pinned = MakeAsset(32);    // never unload
    TestAsset& pinnedTarget = MakeAsset();
    used.m_Reference = PPtr<Object>(chained.GetInstanceID());
    unused.m_Reference = PPtr<Object>(unusedChain.GetInstanceID());
    // The pinned asset is referenced by nothing, so its target can only survive if pinned assets
    // count as roots themselves.
    pinned.m_Reference = PPtr<Object>(pinnedTarget.GetInstanceID());
    GameObject& scene = MakeSceneObject();
    TestAssetUser* user = static_cast<TestAssetUser*>(AddComponent(scene, TestAssetUser::GetTypeStatic()));
    ASSERT_NE(user, nullptr);
    // This is the one reference from a scene object to an asset: it keeps `used`, and through it
    // `chained`.
    user->m_Asset = PPtr<Object>(used.GetInstanceID());
    // IDs are copied before the pass, because the references to unloaded assets dangle after it.
    const int32_t ids[] = {used.GetInstanceID(), chained.GetInstanceID(), unused.GetInstanceID(),
                           unusedChain.GetInstanceID(), pinned.GetInstanceID(), pinnedTarget.GetInstanceID()};

    GarbageCollectSharedAssets(true, false);
    EXPECT_NE(FindLiveObject(ids[0]), nullptr);
    EXPECT_NE(FindLiveObject(ids[1]), nullptr);
    EXPECT_EQ(FindLiveObject(ids[2]), nullptr);
    EXPECT_EQ(FindLiveObject(ids[3]), nullptr);
    EXPECT_NE(FindLiveObject(ids[4]), nullptr);
    EXPECT_NE(FindLiveObject(ids[5]), nullptr);
    // Scene objects are never candidates.
    EXPECT_NE(FindLiveObject(scene.GetInstanceID()), nullptr);
    EXPECT_NE(FindLiveObject(user->GetInstanceID()), nullptr);
    // Of the six assets only `unused` and `unusedChain` go. The count is of the whole pass, so an
    // unused asset left by an earlier test would raise it.
    EXPECT_EQ(GetLastUnusedAssetsReport().unloadedCount, 2);
    EXPECT_NE(m_Log.GetConsoleText().find("Unloading 2 unused Assets to reduce memory usage. Loaded Objects now: "),
              std::string::npos);
    EXPECT_NE(m_Log.GetConsoleText().find("Total: "), std::string::npos);
    EXPECT_NE(m_Log.GetConsoleText().find(" ms (FindLiveObjects: "), std::string::npos);
}

TEST_F(UnloadUnusedAssetsTest, RootsMarkedByCallbacksSurviveWhenRegistered)
{
    TestAsset& held = MakeAsset();
    const int32_t heldID = held.GetInstanceID();
    g_ExtraRoots = {heldID, 0, 123456789}; // 0 and an ID of no candidate change nothing
    GetGlobalCallbacks().unusedAssetsMarkRoots.Register(&MarkExtraRoots);
    GarbageCollectSharedAssets(true, false);
    // Unregistered right after the pass, so it is not run in the second one or in later tests.
    GetGlobalCallbacks().unusedAssetsMarkRoots.Unregister(&MarkExtraRoots);
    EXPECT_EQ(FindLiveObject(heldID), &held);
    g_ExtraRoots.clear();

    // Nothing in the scene refers to the asset, so losing the callback root is enough for this
    // pass to free it.
    GarbageCollectSharedAssets(true, false);
    EXPECT_EQ(FindLiveObject(heldID), nullptr);
}

TEST_F(UnloadUnusedAssetsTest, NothingIsUnloadedWhenEveryAssetIsUsed)
{
    // Two passes: the first may free what earlier tests left.
    GarbageCollectSharedAssets(true, false);
    GarbageCollectSharedAssets(true, false);
    // The report covers the last pass only, so whatever the first one freed is not counted.
    EXPECT_EQ(GetLastUnusedAssetsReport().unloadedCount, 0);
    EXPECT_NE(m_Log.GetConsoleText().find("Unloading 0 unused Assets"), std::string::npos);
}

TEST_F(UnloadUnusedAssetsTest, NonPersistentObjectsAreRootsWhenAskedFor)
{
    TestAsset* loose = Object::Produce<TestAsset>(); // made by code, not from a file
    const int32_t looseID = loose->GetInstanceID();
    TestAsset& target = MakeAsset();
    loose->m_Reference = PPtr<Object>(target.GetInstanceID());
    // With true as the second argument `loose` is a root and keeps `target` through its reference;
    // with false it is a candidate that nothing refers to.
    GarbageCollectSharedAssets(true, true);
    EXPECT_EQ(FindLiveObject(looseID), loose);
    EXPECT_EQ(FindLiveObject(target.GetInstanceID()), &target);
    GarbageCollectSharedAssets(true, false);
    EXPECT_EQ(FindLiveObject(looseID), nullptr);
}

TEST_F(UnloadUnusedAssetsTest, EveryListedScenesOwnManagersAreKeptActiveOrNot)
{
    RuntimeSceneManager* scenes = GetSceneManager();
    ASSERT_NE(scenes, nullptr);
    // Nothing here makes either scene active, so being listed has to be enough to keep their
    // managers.
    QuarnScene* scenesMade[] = {scenes->CreateEmptyScene(), scenes->CreateEmptyScene()};
    std::vector<int32_t> managers;
    for (QuarnScene* scene : scenesMade)
        for (int32_t index = 0; index < QuarnScene::kLevelManagerCount; ++index)
            if (scene->GetLevelManagerID(index) != 0)
                managers.push_back(scene->GetLevelManagerID(index));
    // Two scenes with at least two managers each make 4, so the loop below can't pass by having
    // nothing to check.
    ASSERT_GE(managers.size(), 4u) << "render and lightmap settings in each scene";

    GarbageCollectSharedAssets(true, false);

    for (int32_t id : managers)
        EXPECT_NE(FindLiveObject(id), nullptr) << id;
    for (QuarnScene* scene : scenesMade)
    {
        // The managers are destroyed before their scene is removed; m_Made doesn't have them, so
        // TearDown would not do it.
        scene->DestroyLevelGameManagers();
        scenes->RemoveScene(scene);
    }
}
