// The load-scene button asks the scene loader for its scene, asynchronously after the loader's default
// delay; the game's data asset is made as any scriptable object.
#include "Game/LevelData/GameDataAsset.h"
#include "Game/Menus/LoadSceneButton.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Game/Tests/MenuSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace LoadSceneButtonTests
{
using Loads = std::vector<std::string>;

using LoadSceneButtonTest = MenuSceneFixture;

TEST_F(LoadSceneButtonTest, AClickLoadsTheMenuSceneAsynchronouslyAfterTheDefaultDelay)
{
    Ref<Brenvik::SceneLoader> loader = Make("scene loader")->AddComponent<Brenvik::SceneLoader>();
    Ref<Brenvik::LoadSceneButton> button = Make("button")->AddComponent<Brenvik::LoadSceneButton>();
    TakeLoads();
    button->OnClick();
    EXPECT_EQ(loader->get_State(), Brenvik::SceneLoaderState::Waiting) << "the default delay counts down";
    RunFrames(11);
    EXPECT_TRUE(TakeLoads().empty());
    RunFrames(1);
    EXPECT_EQ(TakeLoads(), Loads{"async Menu"}) << "after 0.2 s";
}

TEST_F(LoadSceneButtonTest, TheGameDataAssetIsAScriptableObject)
{
    Ref<QuarnEngine::ScriptableObject> asset =
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Brenvik::GameDataAsset>());
    ASSERT_TRUE(asset);
    EXPECT_TRUE(ScriptRuntime::Is<Brenvik::GameDataAsset>(asset.Get()));
    QuarnEngine::Object::DestroyImmediate(asset);
}
} // namespace LoadSceneButtonTests
} // namespace GameTests
