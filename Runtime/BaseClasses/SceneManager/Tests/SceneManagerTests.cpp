/*
 * Checks which scene a transform belongs to as it is made, reparented, moved or left without a
 * scene, and how handles and change listeners follow. Most tests use the TransformTest fixture and
 * its active scene m_Scene, with further scenes added through the global manager; one builds a
 * manager of its own. Scenes added to the global manager are taken out again with RemoveScene,
 * which leaves their game objects alive.
 */
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"

#include <gtest/gtest.h>

using SceneManagerTest = TransformTest;

TEST_F(SceneManagerTest, SceneRootListsFollowReparentingWhenRootsChange)
{
    Transform* father = MakeTransform("Father");
    Transform* moving = MakeTransform("Moving");
    EXPECT_EQ(moving->GetListedScene(), m_Scene);
    EXPECT_EQ(m_Scene->GetRootCount(), 2u);

    ASSERT_TRUE(moving->SetParent(father));
    // Only roots are listed. A child finds its scene through its root, which is why moving Father
    // below carries Moving along.
    EXPECT_FALSE(moving->IsInSceneRootList());
    EXPECT_EQ(moving->GetScene(), m_Scene);
    EXPECT_EQ(m_Scene->GetRootCount(), 1u);

    QuarnScene* other = GetSceneManager()->CreateEmptyScene();
    SetGameObjectScene(*father->GetGameObjectPtr(), other, nullptr);
    EXPECT_EQ(moving->GetScene(), other);
    EXPECT_EQ(moving->GetGameObjectPtr()->GetSceneHandle(), other->GetHandle());
    ASSERT_TRUE(moving->SetParent(nullptr));
    EXPECT_EQ(moving->GetListedScene(), other) << "a new root joins the scene it was in";
    EXPECT_EQ(m_Scene->GetRootCount(), 0u);
    // Removal destroys no objects, so Father survives without a listed scene.
    GetSceneManager()->RemoveScene(other);
    EXPECT_EQ(father->GetListedScene(), nullptr);
    EXPECT_EQ(father->GetGameObjectPtr()->GetSceneHandle(), m_Scene->GetHandle()) << "falls back to the active scene";
}

TEST_F(SceneManagerTest, SceneChangeListenersRunWhenAGameObjectMovesScene)
{
    struct Seen
    {
        int calls = 0;
        QuarnScene* old = nullptr;
    } seen;
    // Captures nothing, so it converts to the plain function pointer; its counter travels as
    // userData.
    auto listener = [](GameObject&, QuarnScene* oldScene, void* user)
    {
        Seen* s = static_cast<Seen*>(user);
        ++s->calls;
        s->old = oldScene;
    };
    RuntimeSceneManager& manager = *GetSceneManager();
    ASSERT_TRUE(manager.RegisterGameObjectChangedScene(listener, &seen));
    GameObject* go = MakeGameObject("Traveller");
    QuarnScene* other = manager.CreateEmptyScene();
    // Drops whatever making the game object already counted.
    seen = Seen();
    SetGameObjectScene(*go, other, nullptr);
    SetGameObjectScene(*go, other, nullptr);
    EXPECT_EQ(seen.calls, 1) << "moving into the scene it is in does nothing";
    EXPECT_EQ(seen.old, m_Scene);
    // The record in seen is a local, so its address must leave the manager before the test
    // returns.
    manager.UnregisterGameObjectChangedScene(listener, &seen);
    manager.RemoveScene(other);
}

TEST(RuntimeSceneManager, SceneHandlesAreNegativeEvenAndFoundAgainWhenCreated)
{
    RuntimeSceneManager manager(kMemSceneManager);
    QuarnScene* scene = manager.CreateScene("Assets/Levels/Bridge.scene", 3);
    EXPECT_LT(scene->GetHandle(), 0);
    EXPECT_EQ(scene->GetHandle() % 2, 0);
    EXPECT_STREQ(scene->GetName(), "Bridge");
    EXPECT_EQ(manager.GetSceneByHandle(scene->GetHandle()), scene);
    EXPECT_FALSE(manager.SetActiveScene(scene)) << "not loaded";
    // The stack alone decides this: the scene is still not loaded, and SetActiveScene has just
    // refused it.
    manager.PushIntegratingScene(*scene);
    EXPECT_EQ(manager.GetActiveScene(), scene) << "the scene being loaded stands in";
    manager.PopIntegratingScene(*scene);
    EXPECT_EQ(manager.GetActiveScene(), nullptr);
    QuarnScene& keep = manager.GetDontDestroyOnLoadScene();
    EXPECT_EQ(manager.GetSceneByHandle(keep.GetHandle()), &keep);
}

// --- change dispatch ---

TEST_F(SceneManagerTest, WokenRootJoinsTheSceneBeingLoadedBeforeTheActiveOne)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    QuarnScene* loading = manager.CreateScene("Levels/Loading.scene", 1);
    // Pushing is enough to catch new roots, even though m_Scene stays active and this scene is not
    // marked loading.
    manager.PushIntegratingScene(*loading);
    Transform* loaded = MakeTransform("Loaded");
    EXPECT_EQ(loaded->GetListedScene(), loading);
    manager.PopIntegratingScene(*loading);
    Transform* later = MakeTransform("Later");
    EXPECT_EQ(later->GetListedScene(), m_Scene);
    manager.RemoveScene(loading);
}

TEST_F(SceneManagerTest, MergedTransformHandsItsSceneToTheKeptOneWhenRepaired)
{
    GameObject* go = MakeBareGameObject("Merged");
    Transform* first = Produce<Transform>();
    Transform* second = Produce<Transform>();
    go->AddComponentNoAwake(first);
    go->AddComponentNoAwake(second);
    // Only the second transform is listed. The repair keeps the first, so the place in the root
    // list has to pass to it.
    QuarnScene::AddRootTransform(*m_Scene, *second);
    go->CheckConsistency();
    EXPECT_EQ(go->GetComponentPtrAtIndex(0), first);
    EXPECT_EQ(first->GetListedScene(), m_Scene);
    EXPECT_FALSE(second->IsInSceneRootList());
    EXPECT_EQ(go->GetSceneHandle(), m_Scene->GetHandle());
}

TEST_F(SceneManagerTest, SceneHandleIsMinusOneWithoutAnySceneWhenAsked)
{
    GameObject* go = MakeBareGameObject("Nowhere");
    EXPECT_EQ(go->GetSceneHandle(), m_Scene->GetHandle()) << "the active scene stands in";
    // Clears the active place too, and with an empty integrating stack nothing can stand in, so
    // the handle becomes -1. The list's reference is released, hence the null pointer.
    GetSceneManager()->RemoveScene(m_Scene);
    m_Scene = nullptr;
    EXPECT_EQ(go->GetSceneHandle(), -1);
}

// --- collection on job workers ---
