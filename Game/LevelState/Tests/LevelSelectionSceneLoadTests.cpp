// The level selection across a real scene load: a selection parked before the load (as the catalogue's
// PrepareSelection parks it) becomes the selection once the scene, read from its data files by the
// preload manager, has loaded, and is then cleared; a load with nothing parked keeps the selection.
#include "Game/LevelCatalog/Tests/CatalogSceneFixture.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/ScriptLoadingHooks.h"
#include "Runtime/Misc/PreloadManager/Tests/TestSceneFiles.h"
#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace GameTests
{
namespace LevelSelectionSceneLoadTests
{
using namespace Brenvik;
namespace SceneManagement = QuarnEngine::SceneManagement;

class LevelSelectionSceneLoadTest : public CatalogSceneFixture
{
public:
    void SetUp() override
    {
        CatalogSceneFixture::SetUp();
        // What the player's start-up does before its first scene: reads, the awake order, the loading hooks.
        SetupAwakeOrderTable();
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
        InstallScriptLoadingHooks();
        TestSceneFiles::SetBuildScenes({"Menu", "Bridge"});
        ASSERT_TRUE(TestSceneFiles::WriteScene(m_Folder, 1, {"Deck"}));
        Build({LevelOf("a1", "A", 0), LevelOf("b1", "B", 0)});
        m_PreloadTablesBefore = LivePreloadTables();
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        RuntimeSceneManager& scenes = *GetSceneManager();
        // The loaded scene's objects go with it: a later test's persistent manager gives loaded objects
        // instance IDs from the start again, which objects left alive here would hold.
        // (UnloadScene refuses the last loaded scene, so the contents go first and then the scene.)
        while (scenes.GetSceneCount() != 0)
        {
            QuarnScene* scene = scenes.GetSceneAt(0);
            scenes.UnloadSceneContents(*scene, true);
            scenes.RemoveScene(scene);
        }
        // So do the scene files' preload tables, which nothing else unloads.
        for (int32_t id : LivePreloadTables())
            if (std::find(m_PreloadTablesBefore.begin(), m_PreloadTablesBefore.end(), id) == m_PreloadTablesBefore.end())
                DestroySingleObject(FindLiveObject(id));
        TestSceneFiles::RemoveBuildScenes();
        CatalogSceneFixture::TearDown();
        CleanupPersistentManager();
    }
    // Loads the scene additively (the catalogue's object stays) and runs frames until it has loaded.
    void LoadBridgeScene()
    {
        Ref<QuarnEngine::AsyncOperation> operation =
            SceneManagement::SceneManager::LoadSceneAsync(Text("Bridge"), SceneManagement::LoadSceneMode::Additive);
        ASSERT_FALSE(operation.IsNull());
        for (int frame = 0; frame < 2000 && !operation->get_isDone(); ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(operation->get_isDone());
    }
    Ref<System::Object> Selected() { return m_Selection->get_Selected(); }

private:
    static std::vector<int32_t> LivePreloadTables()
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        FindObjectsOfType(PreloadData::GetTypeStatic(), found);
        std::vector<int32_t> ids;
        for (Object* object : found)
            ids.push_back(object->GetInstanceID());
        return ids;
    }
    std::vector<int32_t> m_PreloadTablesBefore;
};

TEST_F(LevelSelectionSceneLoadTest, AParkedSelectionIsAppliedOnceTheSceneHasLoadedAndThenCleared)
{
    m_Catalog->PrepareSelection(Entry("b1"));
    EXPECT_TRUE(Selected().IsNull()) << "parked, not selected";
    LoadBridgeScene();
    QuarnScene* loaded = GetSceneManager()->GetSceneAt(GetSceneManager()->GetSceneCount() - 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsLoaded());
    EXPECT_EQ(Selected().Get(), Entry("b1").Get());
    EXPECT_TRUE(m_Selection->get_PendingSelection().IsNull());

    m_Selection->Select(Ref<System::Object>(Entry("a1")), 0.0f);
    LoadBridgeScene();
    EXPECT_EQ(Selected().Get(), Entry("a1").Get()) << "nothing parked: the selection stays";
}
} // namespace LevelSelectionSceneLoadTests
} // namespace GameTests
