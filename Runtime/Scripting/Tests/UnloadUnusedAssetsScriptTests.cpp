// The unused-asset collection walks the script heap: an asset whose wrapper a static field or a
// script object held from outside reaches survives; one whose wrapper only its own engine handle
// holds is unloaded.
#include "Runtime/BaseClasses/ObjectRegistry.h"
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
} // namespace UnloadUnusedAssetsScriptTests
