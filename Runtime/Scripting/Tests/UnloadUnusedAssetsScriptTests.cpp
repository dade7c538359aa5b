// The unused-asset collection walks the script heap: an asset whose wrapper a static field or a
// script object held from outside reaches survives; one whose wrapper only its own engine handle
// holds is unloaded. A scene torn down after the scripting layer stopped leaves no wrapper that a
// later collection finds pointing at a freed object.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <gtest/gtest.h>

namespace UnloadUnusedAssetsScriptTests
{
using ScriptingTests::ScriptingFixture;

class UnloadUnusedAssetsScriptTest : public ScriptingFixture
{
protected:
    // A persistent native object (as if loaded from a file) with a script wrapper.
    Game::Mover* MakeWrappedAsset(int32_t& id)
    {
        ScriptedTestObject* native = Object::Produce<ScriptedTestObject>();
        native->SetIsPersistent(true);
        id = native->GetInstanceID();
        m_IDs.push_back(id);
        return static_cast<Game::Mover*>(ScriptingObjectNewWithNativeObject(Game::Mover::StaticClass(), native));
    }
    void TearDown() override
    {
        Game::Mover::s_Registry = nullptr;
        for (int32_t id : m_IDs)
            DestroySingleObject(FindLiveObject(id));
        ScriptingFixture::TearDown();
    }
    std::vector<int32_t> m_IDs;
};

TEST_F(UnloadUnusedAssetsScriptTest, ScriptHeldAssetsSurviveAndWrapperOnlyAssetsUnloadWhenCollecting)
{
    int32_t staticID = 0, listedID = 0, wrapperOnlyID = 0, unwrappedID = 0;
    Game::Mover::s_Registry = MakeWrappedAsset(staticID);
    // Held by a script list that engine-side code (not a traced field) holds.
    ScriptRuntime::Ref<System::Collections::Generic::List<Game::Mover>> list =
        ScriptRuntime::New<System::Collections::Generic::List<Game::Mover>>();
    list->Add(MakeWrappedAsset(listedID));
    MakeWrappedAsset(wrapperOnlyID);
    ScriptedTestObject* unwrapped = Object::Produce<ScriptedTestObject>();
    unwrapped->SetIsPersistent(true);
    unwrappedID = unwrapped->GetInstanceID();
    m_IDs.push_back(unwrappedID);
    // Fresh wrappers wait in the deferred-release list until the safe point.
    ScriptingReachSafePoint();

    GarbageCollectSharedAssets(true, false);
    EXPECT_NE(FindLiveObject(staticID), nullptr) << "held by a static field";
    EXPECT_NE(FindLiveObject(listedID), nullptr) << "held by a script object held from outside";
    EXPECT_EQ(FindLiveObject(wrapperOnlyID), nullptr) << "held only by its own wrapper handle";
    EXPECT_EQ(FindLiveObject(unwrappedID), nullptr);

    // Without following script references the script heap keeps nothing.
    list = nullptr;
    ScriptingReachSafePoint();
    GarbageCollectSharedAssets(true, false);
    EXPECT_EQ(FindLiveObject(listedID), nullptr);
    EXPECT_NE(FindLiveObject(staticID), nullptr);
    GarbageCollectSharedAssets(false, false);
    EXPECT_EQ(FindLiveObject(staticID), nullptr);
}

// The order of a game's or a test's end: the scripting manager goes first, the scene it ran in later.
// An asset made by script code while the layer ran, and one made after it stopped, are owned by the
// scene; its tear-down destroys both. The second wrapper stays reachable from a static field, so the
// collections that follow, once a new manager runs, walk both wrappers.
TEST_F(UnloadUnusedAssetsScriptTest, WrappersReadDestroyedWhenTheirSceneIsTornDownAfterTheScriptingLayerStopped)
{
    RuntimeSceneManager& scenes = *GetSceneManager();
    QuarnScene* scene = scenes.CreateScene("Assets/TornDown.quarn", 0);
    scenes.AddLoadingScene(*scene);
    scenes.PushIntegratingScene(*scene);
    scenes.FinishSceneLoad(*scene, 1);

    ScriptedTestObject* madeWhileRunning = Object::Produce<ScriptedTestObject>();
    Game::Mover* runningWrapper = static_cast<Game::Mover*>(
        ScriptingObjectNewWithNativeObject(Game::Mover::StaticClass(), madeWhileRunning));
    ASSERT_NE(runningWrapper, nullptr);
    scene->GetOwnedObjects().push_back(madeWhileRunning->GetInstanceID());
    ScriptRuntime::Ref<Game::Mover> keptRunning(runningWrapper);

    DestroyManager();
    ScriptedTestObject* madeAfterStop = Object::Produce<ScriptedTestObject>();
    Game::Mover::s_Registry =
        static_cast<Game::Mover*>(ScriptingObjectNewWithNativeObject(Game::Mover::StaticClass(), madeAfterStop));
    scene->GetOwnedObjects().push_back(madeAfterStop->GetInstanceID());

    scenes.UnloadSceneContents(*scene, true);
    scenes.RemoveScene(scene);
    ScriptingReachSafePoint();

    m_Manager = ScriptingTests::MakeScriptingManager();
    GarbageCollectSharedAssets(true, false);
    GarbageCollectSharedAssets(true, false);
    EXPECT_EQ(keptRunning->GetCachedPtr(), nullptr);
    if (Game::Mover::s_Registry)
        EXPECT_EQ(Game::Mover::s_Registry->GetCachedPtr(), nullptr);
}
} // namespace UnloadUnusedAssetsScriptTests
