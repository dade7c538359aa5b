// Finishing loads, unloading scenes, DontDestroyOnLoad, merging: the scene list's states and the
// roots that go with them.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"

#include <gtest/gtest.h>

using SceneUnloadingTest = TransformTest;
using State = QuarnScene::LoadingState;

namespace SceneUnloadingTestsLocal
{
// A scene loaded as a load operation would: listed, loading, integrated, finished.
QuarnScene* LoadedScene(RuntimeSceneManager& manager, const char* path, int32_t mode = 1)
{
    QuarnScene* scene = manager.CreateScene(path, 0);
    manager.AddLoadingScene(*scene);
    manager.PushIntegratingScene(*scene);
    manager.FinishSceneLoad(*scene, mode);
    // The scene stays in the manager's list after this returns. A test that makes one must remove
    // or unload it again, or store it in m_Scene for the fixture to remove.
    return scene;
}
} // namespace SceneUnloadingTestsLocal

using namespace SceneUnloadingTestsLocal;

// The two halves differ only in whether a scene is active when the load finishes. First m_Scene
// holds the place and keeps it. Then m_Scene is removed, and the next finished load takes the
// place although additive is still loaded.
TEST_F(SceneUnloadingTest, FinishedLoadBecomesLoadedAndActiveOnlyWhenNoSceneIsActive)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    QuarnScene* additive = LoadedScene(manager, "Assets/Extra.quarn");
    EXPECT_EQ(additive->GetLoadingState(), State::Loaded);
    EXPECT_EQ(manager.GetActiveScene(), m_Scene) << "an additive load leaves the active scene";
    EXPECT_FALSE(manager.IsLoadingScenes());
    EXPECT_EQ(manager.GetSceneBeingLoaded(), nullptr);

    manager.RemoveScene(m_Scene);
    // The fixture removes whatever m_Scene points to, so the pointer must not outlive the scene
    // taken out above.
    m_Scene = nullptr;
    QuarnScene* next = LoadedScene(manager, "Assets/Next.quarn");
    EXPECT_EQ(manager.GetActiveScene(), next);
    manager.RemoveScene(additive);
    m_Scene = next; // the fixture removes it
}

TEST_F(SceneUnloadingTest, UnloadIsRefusedForTheLastLoadedSceneAndForLoadingScenes)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    {
        LogCapture log;
        EXPECT_FALSE(manager.UnloadScene(m_Scene, true));
        EXPECT_TRUE(log.HasEntryContaining("Unloading the last loaded scene"));
    }
    // Two scenes are now listed, but this one never passes through FinishSceneLoad, so it is still
    // loading when the unload is tried.
    QuarnScene* loading = manager.CreateScene("Assets/Loading.quarn", 2);
    manager.AddLoadingScene(*loading);
    {
        // Created after the scene is set up, so the emptiness check covers the refused unload
        // alone.
        LogCapture log;
        EXPECT_FALSE(manager.UnloadScene(loading, true));
        EXPECT_TRUE(log.GetEntries().empty()) << "refused silently";
    }
    EXPECT_FALSE(manager.CanUnloadScene(&manager.GetDontDestroyOnLoadScene())) << "not in the list";
    // UnloadScene refuses a loading scene, so RemoveScene takes it off the list directly.
    manager.RemoveScene(loading);
}

TEST_F(SceneUnloadingTest, UnloadDestroysTheRootsAndHandsTheActivePlaceOn)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    // A second loaded scene has to exist first: m_Scene alone would be refused as the last loaded
    // one.
    QuarnScene* other = LoadedScene(manager, "Assets/Other.quarn");
    Transform* root = MakeTransform("Root");
    Transform* child = MakeTransform("Child", root);
    // IDs and the handle are read while the objects still exist. After the unload the pointers
    // dangle, and only a look-up by number can show that something is gone.
    const int32_t rootID = root->GetGameObjectPtr()->GetInstanceID();
    const int32_t childID = child->GetGameObjectPtr()->GetInstanceID();
    const int32_t handle = m_Scene->GetHandle();

    ASSERT_TRUE(manager.UnloadScene(m_Scene, true));
    // The surviving scene takes over as the fixture's scene and is removed with it.
    m_Scene = other;
    EXPECT_EQ(FindLiveObject(rootID), nullptr);
    EXPECT_EQ(FindLiveObject(childID), nullptr);
    EXPECT_EQ(manager.GetSceneByHandle(handle), nullptr);
    EXPECT_EQ(manager.GetActiveScene(), other);
}

TEST_F(SceneUnloadingTest, DontDestroyOnLoadMovesRootsOnlyAndIsHarmlessTwice)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    Transform* root = MakeTransform("Keeper");
    Transform* child = MakeTransform("Child", root);
    QuarnScene& keep = manager.GetDontDestroyOnLoadScene();
    {
        LogCapture log;
        // The refusal must leave the hierarchy alone, hence the check below that the root is still
        // listed in m_Scene.
        EXPECT_FALSE(manager.DontDestroyOnLoad(*child->GetGameObjectPtr()));
        EXPECT_TRUE(log.HasEntryContaining("DontDestroyOnLoad only works for root GameObjects"));
        EXPECT_EQ(root->GetListedScene(), m_Scene);
    }
    EXPECT_TRUE(manager.DontDestroyOnLoad(*root)) << "a component stands for its game object";
    EXPECT_EQ(root->GetListedScene(), &keep);
    // The child was never moved by a call of its own; it reports the new scene because its root
    // went there.
    EXPECT_EQ(child->GetScene(), &keep);
    EXPECT_TRUE(manager.DontDestroyOnLoad(*root->GetGameObjectPtr()));
    // The second call returned true as well, but a root listed twice would make this count 2.
    EXPECT_EQ(keep.GetRootCount(), 1u);

    // The collected IDs cover whole hierarchies: the child's is expected beside its root's.
    std::set<int32_t> kept;
    manager.CollectDontDestroyOnLoadObjectIDs(kept);
    EXPECT_EQ(kept.count(root->GetGameObjectPtr()->GetInstanceID()), 1u);
    EXPECT_EQ(kept.count(child->GetGameObjectPtr()->GetInstanceID()), 1u);
    // The root has left m_Scene, so the test destroys it itself.
    DestroyObjectHighLevel(root->GetGameObjectPtr());
}

TEST_F(SceneUnloadingTest, DontDestroyOnLoadOfAnAssetReturnsFalseSilently)
{
    LogCapture log;
    Object* asset = Object::Produce<PreloadData>();
    // Unlike a child object, which is refused with a logged message, an asset is refused without
    // any entry.
    EXPECT_FALSE(GetSceneManager()->DontDestroyOnLoad(*asset));
    EXPECT_TRUE(log.GetEntries().empty());
    DestroySingleObject(asset);
}

TEST_F(SceneUnloadingTest, MergeMovesRootsToTheEndOfTheDestinationAndUnloadsTheSource)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    Transform* first = MakeTransform("First");
    QuarnScene* source = LoadedScene(manager, "Assets/Source.quarn");
    Transform* moved = MakeTransform("Moved");
    // New transforms start in m_Scene. Without this move, the order checked below would hold even
    // if the merge did nothing.
    SetGameObjectScene(*moved->GetGameObjectPtr(), source, nullptr);
    const int32_t sourceHandle = source->GetHandle();

    manager.MergeScenes(source, m_Scene);
    EXPECT_EQ(moved->GetListedScene(), m_Scene);
    EXPECT_EQ(m_Scene->GetFirstRoot(), first);
    // The destination's own root stays in front and the merged one follows it.
    EXPECT_EQ(m_Scene->GetNextRoot(*first), moved);
    EXPECT_EQ(manager.GetSceneByHandle(sourceHandle), nullptr);
    EXPECT_NE(FindLiveObject(moved->GetInstanceID()), nullptr) << "merged roots are not destroyed";
}

TEST_F(SceneUnloadingTest, WorldDestructionKeepsLoadingScenesAndHideFlagFourObjects)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    QuarnScene* loading = manager.CreateScene("Assets/Loading.quarn", 1);
    manager.AddLoadingScene(*loading);
    Transform* doomed = MakeTransform("Doomed");
    Transform* kept = MakeTransform("Kept");
    kept->GetGameObjectPtr()->SetHideFlags(4);
    // Both IDs are taken before the destruction, because one of the two objects will not survive
    // it.
    const int32_t doomedID = doomed->GetGameObjectPtr()->GetInstanceID();
    const int32_t keptID = kept->GetGameObjectPtr()->GetInstanceID();
    const int32_t activeHandle = m_Scene->GetHandle();

    LogCapture log;
    DestroyWorldObjects();
    EXPECT_NE(log.GetConsoleText().find("UnloadTime: "), core::string::npos);
    EXPECT_EQ(FindLiveObject(doomedID), nullptr);
    EXPECT_NE(FindLiveObject(keptID), nullptr);
    EXPECT_EQ(manager.GetSceneByHandle(activeHandle), nullptr) << "the loaded scene left the list";
    EXPECT_EQ(manager.GetSceneByHandle(loading->GetHandle()), loading) << "a loading scene stays";
    EXPECT_EQ(manager.GetActiveScene(), nullptr);
    // The call already took the fixture's scene off the list, so nothing is left for the fixture
    // to remove.
    m_Scene = nullptr;
    // The kept object outlived its scene and is found again by ID to be destroyed here.
    DestroyObjectHighLevel(FindLiveObject(keptID));
    manager.RemoveScene(loading);
}
