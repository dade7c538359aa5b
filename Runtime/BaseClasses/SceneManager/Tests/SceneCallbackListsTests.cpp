// The engine-wide lists the scene manager raises: the active scene changed, a game object changed
// scene (and its culling mask with it), scenes merged, and the world's objects destroyed for a
// single scene load; each with the state the listeners see when they run.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace SceneCallbackListsTestsLocal
{
// The callback lists take plain functions, so what they hear goes into this shared log, in order.
// Tests clear it again after their setup, because making a transform in the active scene is heard
// too.
std::vector<std::string> g_Heard;

// A scene without a path reads as "empty", which is how the fixture's m_Scene appears in the
// expected strings; a null scene reads as "none". "Assets/Harbour.quarn" gives "Harbour".
std::string NameOf(const QuarnScene* scene)
{
    if (scene == nullptr)
        return "none";
    return scene->GetPath()[0] != '\0' ? scene->GetName() : "empty";
}

void ActiveChanged(QuarnScene* previous, QuarnScene* next)
{
    g_Heard.push_back("active " + NameOf(previous) + "->" + NameOf(next));
}

void ChangedScene(GameObject& gameObject, QuarnScene* oldScene)
{
    // The last part is a truth value, not a scene: 1 means that the game object has a scene handle
    // when the listener runs.
    g_Heard.push_back(std::string("moved ") + gameObject.GetName() + " from " + NameOf(oldScene) + " to " +
                      std::to_string(gameObject.GetSceneHandle() != 0));
}

void MaskChanged(GameObject& gameObject)
{
    g_Heard.push_back(std::string("mask ") + gameObject.GetName());
}

void Merged(QuarnScene* source, QuarnScene* destination)
{
    // The source is still listed and loaded while listeners run; its roots already moved.
    g_Heard.push_back("merged " + NameOf(source) + "->" + NameOf(destination) + " roots left " +
                      std::to_string(source->GetRootCount()) + " loaded " + std::to_string(source->IsLoaded()));
}

void WorldDestroyed()
{
    // Both counts are taken inside the callback, so the test sees what a listener would see and
    // not the state after DestroyWorldObjects returns.
    dynamic_array<QuarnScene*> loaded(kMemTempAlloc);
    GetSceneManager()->GetLoadedScenes(loaded);
    dynamic_array<int32_t> left(kMemTempAlloc);
    CollectSceneGameObjectIDs(left);
    g_Heard.push_back("world destroyed, scenes " + std::to_string(loaded.size()) + ", game objects " +
                      std::to_string(left.size()));
}

class SceneCallbackListsTest : public TransformTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up before anything is registered, so its own setup goes unheard.
        TransformTest::SetUp();
        g_Heard.clear();
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.activeSceneChanged.Register(&ActiveChanged);
        callbacks.gameObjectChangedScene.Register(&ChangedScene);
        callbacks.gameObjectSceneCullingMaskChanged.Register(&MaskChanged);
        callbacks.scenesMerged.Register(&Merged);
        callbacks.worldObjectsDestroyed.Register(&WorldDestroyed);
    }
    void TearDown() override
    {
        // The lists are global, so functions left in them would go on recording in later tests.
        // They leave before the base tears down, which keeps that out of the log as well.
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.activeSceneChanged.Unregister(&ActiveChanged);
        callbacks.gameObjectChangedScene.Unregister(&ChangedScene);
        callbacks.gameObjectSceneCullingMaskChanged.Unregister(&MaskChanged);
        callbacks.scenesMerged.Unregister(&Merged);
        callbacks.worldObjectsDestroyed.Unregister(&WorldDestroyed);
        TransformTest::TearDown();
    }
    // A listed, loaded scene with a path, as a finished additive load leaves it.
    QuarnScene* LoadedScene(const char* path)
    {
        RuntimeSceneManager& manager = *GetSceneManager();
        QuarnScene* scene = manager.CreateScene(path, 0);
        // The state becomes loading, the scene tops the integrating stack, and FinishSceneLoad
        // marks it loaded and drops both extra references. The one in the scene list stays, hence
        // the RemoveScene calls at the end of tests. The fixture's scene is already active and
        // remains so.
        manager.AddLoadingScene(*scene);
        manager.PushIntegratingScene(*scene);
        manager.FinishSceneLoad(*scene, 1);
        return scene;
    }
};
} // namespace SceneCallbackListsTestsLocal

using namespace SceneCallbackListsTestsLocal;

TEST_F(SceneCallbackListsTest, ActiveSceneChangeIsHeardOnceWithThePreviousScene)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    QuarnScene* harbour = LoadedScene("Assets/Harbour.quarn");
    ASSERT_TRUE(manager.SetActiveScene(harbour));
    EXPECT_FALSE(manager.SetActiveScene(harbour)) << "already active";
    // CreateScene alone leaves the state at not loaded, so SetActiveScene returns before any
    // callback.
    QuarnScene* loading = manager.CreateScene("Assets/Loading.quarn", 2);
    EXPECT_FALSE(manager.SetActiveScene(loading)) << "not loaded";
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"active empty->Harbour"}));
    manager.RemoveScene(loading);
    manager.RemoveScene(harbour);
}

TEST_F(SceneCallbackListsTest, CullingMaskListenersRunOnlyWhenTheMoveChangesTheMask)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    QuarnScene* same = LoadedScene("Assets/Same.quarn");
    QuarnScene* other = LoadedScene("Assets/Other.quarn");
    // Gives this scene a mask of its own; the fixture's scene and Same keep the default.
    other->SetSceneCullingMask(0x1);
    GameObject& boat = *MakeTransform("Boat")->GetGameObjectPtr();
    g_Heard.clear(); // joining the active scene as a new root was heard too

    // The null old scene makes SetGameObjectScene use the listed one. The first call moves from
    // the fixture's scene, the second finds Boat already listed in Same and returns, the third
    // changes both scene and mask.
    SetGameObjectScene(boat, same, nullptr);
    SetGameObjectScene(boat, same, nullptr);
    SetGameObjectScene(boat, other, nullptr);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"moved Boat from empty to 1", "moved Boat from Same to 1",
                                                 "mask Boat"}))
        << "same mask: no mask listener; moving into the scene it is in: nothing at all";
    EXPECT_TRUE(boat.IsActive()) << "the move leaves an active game object active";
    manager.RemoveScene(same);
    manager.RemoveScene(other);
}

TEST_F(SceneCallbackListsTest, MergeIsHeardAfterTheRootsMovedAndBeforeTheSourceUnloads)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    QuarnScene* source = LoadedScene("Assets/Source.quarn");
    GameObject& crate = *MakeTransform("Crate")->GetGameObjectPtr();
    SetGameObjectScene(crate, source, nullptr);
    g_Heard.clear();

    // MergeScenes notifies per root before it raises scenesMerged, which gives the order below. It
    // also unlists the source, so no RemoveScene is needed.
    manager.MergeScenes(source, m_Scene);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"moved Crate from Source to 1", "merged Source->empty roots left 0 loaded 1"}));
    manager.MergeScenes(m_Scene, m_Scene);
    EXPECT_EQ(g_Heard.size(), 2u) << "a scene merged into itself raises nothing";
}

TEST_F(SceneCallbackListsTest, WorldDestroyedListenersRunOnceTheSceneObjectsAndScenesAreGone)
{
    MakeTransform("Doomed");
    GameObject& kept = *MakeTransform("Kept")->GetGameObjectPtr();
    kept.SetHideFlags(4);
    g_Heard.clear();
    LogCapture log;
    DestroyWorldObjects();
    // The hide-flag-4 object is not a scene object, so nothing of the world is left.
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"world destroyed, scenes 0, game objects 0"}));
    // The scene left the list with the world, so the fixture must not be left with a stale pointer
    // to it.
    m_Scene = nullptr;
    // Kept outlived the world and has to be destroyed by hand.
    DestroyObjectHighLevel(&kept);
}

TEST_F(SceneCallbackListsTest, LeavingForNoSceneDeactivatesAndReactivatesAnActiveGameObject)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    Transform* raft = MakeTransform("Raft");
    GameObject& gameObject = *raft->GetGameObjectPtr();
    Add<RecorderComponent>(gameObject, "R");
    QuarnScene* other = LoadedScene("Assets/Other.quarn");
    struct Case
    {
        QuarnScene* next;
        bool cycles; // deactivated and activated again, so its components rejoin the new scene's physics
    };
    // Other shares the fixture scene's physics scenes, so activation is only refreshed; no scene
    // at all forces the off and on cycle.
    const Case cases[] = {{other, false}, {nullptr, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(NameOf(c.next));
        // Throws away what earlier steps recorded, so the events read below come from this
        // notification alone.
        TakeEvents();
        // Called directly: the root stays in m_Scene's list and only the listener and activation
        // part runs, which allows a null new scene that SetGameObjectScene would ignore.
        manager.NotifyGameObjectChangedScene(gameObject, c.next, m_Scene);
        std::vector<std::string> events = TakeEvents();
        const bool deactivated = std::find(events.begin(), events.end(), "Deactivate:R") != events.end();
        EXPECT_EQ(deactivated, c.cycles) << testing::PrintToString(events);
        EXPECT_TRUE(gameObject.IsActive());
    }
    manager.RemoveScene(other);
}
