// Scene loads over generated data folders: synchronous and asynchronous, activation held and
// allowed, single and additive, unloading, the preload data's assets, scenes outside the build,
// and missing or cut level files.
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/SceneLoading.h"
#include "Runtime/Misc/PreloadManager/Tests/SceneLoadTestSupport.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <filesystem>
#include <fstream>
#include <thread>
#include <chrono>

// Covers the path from build index to files to a live scene. Index 0 resolves to level0 and
// sharedassets0.assets, and the empty name is ignored because a build index is given.
TEST_F(SceneLoadTest, BlockingLoadOfBuildIndexZeroActivatesItsObjectsAndPreloadedAssets)
{
    SetBuildScenes({"Main"});
    WriteScene(0, {"Bridge", "Camera"});
    ResolvedSceneFiles files;
    ASSERT_TRUE(ResolveSceneFiles("", 0, files));
    EXPECT_EQ(files.levelFile, "level0");
    EXPECT_EQ(files.sharedAssetsFile, "sharedassets0.assets");
    EXPECT_EQ(files.scenePath, "Assets/Scenes/Main.quarn");

    // The handle is taken before the load because the single load unloads this scene, after which
    // its pointer must not be read. Looking up the handle afterwards is still valid.
    const int32_t playerSceneHandle = m_PlayerScene->GetHandle();
    // As the player's first scene: no unused-asset unload follows to take the unreferenced asset.
    QuarnScene* scene = LoadSceneBlocking(files.scenePath.c_str(), files.levelFile.c_str(),
                                          files.sharedAssetsFile.c_str(), files.buildIndex,
                                          LoadSceneOperation::kFirstScene, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadingState(), QuarnScene::LoadingState::Loaded);
    EXPECT_EQ(GetSceneManager()->GetActiveScene(), scene) << "the first scene replaces the active scene";
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Bridge", "Camera"}));
    GameObject* bridge = scene->GetFirstRoot()->GetGameObjectPtr();
    EXPECT_TRUE(bridge->IsActive());
    // Stops the test when the child is missing, because the next line reads child 0 without a
    // check of its own.
    ASSERT_EQ(bridge->QueryTransform()->GetChildrenCount(), 1u);
    EXPECT_STREQ(bridge->QueryTransform()->GetChild(0).GetGameObject().GetName(), "Bridge.Child");
    EXPECT_NE(FindNamed("Shared0"), nullptr) << "the preload data's asset is loaded";
    EXPECT_EQ(GetSceneManager()->GetSceneByHandle(playerSceneHandle), nullptr)
        << "the single load unloaded the scene before it";
}

// Without permission to activate, a load stops at progress 0.9 with its thread work done and its
// objects not yet in the scene. Allowing activation later lets one more update finish it.
TEST_F(SceneLoadTest, AsyncLoadHeldAtNinetyPercentCompletesAfterActivationIsAllowed)
{
    SetBuildScenes({"Main"});
    WriteScene(0, {"Bridge"});
    LoadSceneOperation* operation = LoadSceneAsyncNameIndex("Main", -1, 0, 0, false);
    ASSERT_NE(operation, nullptr);
    // Set before the first update, so the load cannot slip through to activation.
    operation->SetAllowSceneActivation(false);
    // The wait is bounded. At 5000 rounds of at least one millisecond, a load that never finishes
    // fails the checks below after some seconds instead of hanging the run.
    for (int i = 0; i < 5000 && operation->GetStatus() != PreloadManagerOperation::kThreadWorkDone; ++i)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Further updates after the thread is done prove that the hold lasts, and that the 0.9 was not
    // just caught in passing.
    for (int i = 0; i < 5; ++i)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    QuarnScene* scene = operation->GetScene();
    EXPECT_EQ(scene->GetLoadingState(), QuarnScene::LoadingState::Loading);
    EXPECT_EQ(scene->GetRootCount(), 0u) << "nothing is woken before activation";

    operation->SetAllowSceneActivation(true);
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Bridge"}));
    operation->Release();
}

// Checks that the step which first sees the loading finished does not also complete the scene. The
// load is additive, so no unused-asset unload is queued behind it and the step results concern
// this operation alone.
TEST_F(SceneLoadTest, SceneCompletesNoEarlierThanTheStepAfterItsLoadingFinished)
{
    SetBuildScenes({"Main"});
    WriteScene(0, {"Bridge"});
    LoadSceneOperation* operation = LoadSceneAsyncNameIndex("", 0, 1, 0, false);
    ASSERT_NE(operation, nullptr);
    PreloadManager& manager = GetPreloadManager();
    {
        // The thread waits at its first operation until the starting step is over, so that step
        // cannot already find the loading finished.
        Mutex::AutoLock hold(manager.GetSuspensionMutex());
        EXPECT_FALSE(manager.UpdatePreloadingSingleStep(0, 4));
    }
    // Only sleeps and does not update the manager, because an update here could be the step that
    // first finds the loading over and would use up the false result expected next.
    for (int i = 0; i < 5000 && operation->GetStatus() != PreloadManagerOperation::kThreadWorkDone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(manager.UpdatePreloadingSingleStep(0, 1000)) << "the step that finds the loading over holds once";
    EXPECT_TRUE(manager.UpdatePreloadingSingleStep(0, 1000));
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

// An additive scene has to leave the active scene alone both when it arrives and when it is
// unloaded.
TEST_F(SceneLoadTest, AdditiveLoadJoinsBesideTheActiveSceneAndUnloadsAlone)
{
    SetBuildScenes({"Main", "Extra"});
    WriteScene(0, {"Bridge"});
    WriteScene(1, {"Boat"});
    QuarnScene* main = LoadSceneBlocking("Assets/Scenes/Main.quarn", "level0", "sharedassets0.assets", 0, 0, 0);
    ASSERT_NE(main, nullptr);
    LoadSceneOperation* operation = LoadSceneAsyncNameIndex("Extra", -1, 1, 0, false);
    ASSERT_NE(operation, nullptr);
    RunLoadUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    QuarnScene* extra = operation->GetScene();
    // Releasing the operation does not end the scene, which is held by the scene list, so the
    // pointer stays usable until the unload below.
    operation->Release();
    EXPECT_EQ(GetSceneManager()->GetActiveScene(), main) << "an additive load leaves the active scene";
    EXPECT_EQ(RootNames(*main), (std::vector<std::string>{"Bridge"}));
    EXPECT_EQ(RootNames(*extra), (std::vector<std::string>{"Boat"}));

    ASSERT_TRUE(GetSceneManager()->UnloadScene(extra, true));
    // The scene pointer is not used after the unload. The objects are looked up by name instead,
    // and the child is checked too, so that a root destroyed without its children would show.
    EXPECT_EQ(FindNamed("Boat"), nullptr);
    EXPECT_EQ(FindNamed("Boat.Child"), nullptr);
    EXPECT_EQ(RootNames(*main), (std::vector<std::string>{"Bridge"})) << "the other scene is untouched";
}

// Main holds two roots and only one is marked to survive. After the single load, the unmarked one
// must be gone and the marked one must still be there with its child.
TEST_F(SceneLoadTest, SingleLoadKeepsDontDestroyOnLoadObjectsAndReplacesTheRest)
{
    SetBuildScenes({"Main", "Extra"});
    WriteScene(0, {"Bridge", "Keeper"});
    WriteScene(1, {"Boat"});
    QuarnScene* main = LoadSceneBlocking("Assets/Scenes/Main.quarn", "level0", "sharedassets0.assets", 0, 0, 0);
    ASSERT_NE(main, nullptr);
    GameObject* keeper = DynamicObjectCast<GameObject>(FindNamed("Keeper"));
    ASSERT_NE(keeper, nullptr) << testing::PrintToString(RootNames(*main));
    ASSERT_TRUE(GetSceneManager()->DontDestroyOnLoad(*keeper));

    LoadSceneOperation* operation = LoadSceneAsyncNameIndex("Extra", -1, 0, 0, false);
    ASSERT_NE(operation, nullptr);
    RunLoadUntilDone(*operation);
    QuarnScene* extra = operation->GetScene();
    operation->Release();
    EXPECT_EQ(GetSceneManager()->GetActiveScene(), extra);
    EXPECT_EQ(FindNamed("Bridge"), nullptr);
    // Comparing the pointer shows that the object itself survived. Extra contains only a boat, so
    // it could not have supplied a new Keeper.
    EXPECT_EQ(FindNamed("Keeper"), keeper);
    EXPECT_NE(FindNamed("Keeper.Child"), nullptr);
    EXPECT_EQ(keeper->GetHideFlags() & 4u, 0u) << "the flag that kept it is taken away again";
    // Only Extra is counted. Main is gone, and the place where the kept object lives does not add
    // to the count.
    EXPECT_EQ(GetSceneManager()->GetSceneCount(), 1u);
    // The single load queued an unused-asset unload behind itself, so the updates go on until the
    // queue is empty, again with a bounded wait.
    for (int i = 0; i < 5000 && GetPreloadManager().HasPendingOperations(); ++i)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(GetPreloadManager().HasPendingOperations()) << "the unload queued behind the load completes too";
}

// With one scene in the build only index 0 exists, so index 1 is the first one refused. An empty
// name with a negative index gets its own message, and -7 next to -1 shows that the message
// repeats the index it was given.
TEST_F(SceneLoadTest, SceneOutsideTheBuildIsRefusedWithTheReason)
{
    SetBuildScenes({"Main"});
    struct Case
    {
        const char* name;
        int32_t index;
        const char* message;
    };
    const Case cases[] = {
        {"", 1, "Scene with build index: 1 couldn't be loaded because it has not been added to the build settings."},
        {"Missing", -1, "Scene 'Missing' couldn't be loaded because it has not been added to the build settings"},
        {"", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
        {"", -7, "Cannot load scene: Invalid scene name (empty string) and invalid build index -7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "name='" << c.name << "' index=" << c.index);
        LogCapture log;
        EXPECT_EQ(LoadSceneAsyncNameIndex(c.name, c.index, 0, 0, false), nullptr);
        EXPECT_TRUE(log.HasEntryContaining(c.message));
        // The one scene is the player's own, so the refusal came before a scene record was
        // created.
        EXPECT_EQ(GetSceneManager()->GetSceneCount(), 1u) << "no scene was made";
    }
}

// A file that is missing or cut short does not make the load fail. Both scenes are in the build
// settings, so they resolve and start, and the damage is met only while reading.
TEST_F(SceneLoadTest, MissingOrCutLevelFileLogsAndCompletesWithWhatWasRead)
{
    SetBuildScenes({"Main", "Cut"});
    WriteScene(1, {"Bridge", "Camera"});
    // Level 1 cut in the middle of its object data; level 0 never written.
    const std::string cut = PathOf("level1");
    const auto size = std::filesystem::file_size(cut);
    // Keeps about two thirds of the file. For example, 900 bytes lose 300 and 600 remain.
    std::filesystem::resize_file(cut, size - size / 3);
    GetPersistentManager().SetPathRemap("level0", PathOf("level0").c_str());

    // Index 0 is the missing level and index 1 the cut one. Both load additively, which is why the
    // player's scene can still be the active one at the end.
    for (int32_t index : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "level" << index);
        LogCapture log;
        LoadSceneOperation* operation = LoadSceneAsyncNameIndex("", index, 1, 0, false);
        ASSERT_NE(operation, nullptr);
        RunLoadUntilDone(*operation);
        EXPECT_TRUE(operation->IsDone()) << "nothing aborts a load once started";
        EXPECT_EQ(operation->GetScene()->GetLoadingState(), QuarnScene::LoadingState::Loaded);
        EXPECT_FALSE(log.GetEntries().empty()) << "the reader reports the damage" << log.GetConsoleText().c_str();
        operation->Release();
    }
    EXPECT_EQ(GetSceneManager()->GetActiveScene(), m_PlayerScene);
}

// Quitting drops a scene whose loading is finished but whose activation is held. The operation
// must still complete, without putting the scene or its objects into the world.
TEST_F(SceneLoadTest, SceneDroppedAtQuitWhileLoadingIsNeverActivated)
{
    SetBuildScenes({"Main"});
    WriteScene(0, {"Bridge"});
    LoadSceneOperation* operation = LoadSceneAsyncNameIndex("Main", -1, 1, 0, false);
    ASSERT_NE(operation, nullptr);
    operation->SetAllowSceneActivation(false);
    // The handle outlives the scene, so it can be looked up after the scene has been dropped.
    const int32_t handle = operation->GetScene()->GetHandle();
    GetPreloadManager().UpdatePreloadingSingleStep(0, 0); // the loading thread takes it
    // Waits without updating, so the main thread takes no further step on the load before the
    // scene is dropped.
    for (int i = 0; i < 5000 && operation->GetStatus() != PreloadManagerOperation::kThreadWorkDone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The scene is dropped before the manager stops. Stopping completes the held load, and in the
    // opposite order that completion would still find its scene and could wake the objects.
    GetSceneManager()->AbortLoadingScenesAtQuit();
    GetPreloadManager().Stop(); // completes the taken load although its activation is held
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(GetSceneManager()->GetSceneByHandle(handle), nullptr);
    EXPECT_EQ(GetSceneManager()->GetActiveScene(), m_PlayerScene);
    EXPECT_EQ(FindNamed("Bridge"), nullptr) << "its objects were destroyed, not woken";
    // The test's own reference kept the operation readable after the manager had stopped.
    operation->Release();
}
