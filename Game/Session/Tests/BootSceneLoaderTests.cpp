// The boot scene loader: once its initialisation ran it asks the engine for the main scene, once,
// asynchronously and directly (not through the scene load gate); a start delay of real time holds the
// load back.
#include "Game/Session/BootSceneLoader.h"
#include "Game/Session/SceneLoadGate.h"
#include "Game/Session/Tests/SceneLoadRecorder.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace BootSceneLoaderTests
{
std::vector<LoadRequest>& s_Requests = SceneLoadRecorder::Requests();

class BootSceneLoaderTest : public SimulationSceneFixture
{
public:
    void TearDown() override
    {
        Brenvik::SceneLoadGate::beforeSceneLoad = Ref<System::Action<>>();
        SimulationSceneFixture::TearDown();
    }
    Ref<Brenvik::BootSceneLoader> MakeLoader(float startDelay)
    {
        Ref<QuarnEngine::GameObject> host = Make("boot");
        host->SetActive(false); // the delay is set before it wakes
        Ref<Brenvik::BootSceneLoader> loader = host->AddComponent<Brenvik::BootSceneLoader>();
        loader->startDelay = startDelay;
        host->SetActive(true);
        return loader;
    }

    SceneLoadRecorder m_Loads;
};
} // namespace BootSceneLoaderTests
using BootSceneLoaderTests::BootSceneLoaderTest;
using BootSceneLoaderTests::s_Requests;

TEST_F(BootSceneLoaderTest, AsksForTheMainSceneOnceAsynchronouslyWithoutTheGateWhenThereIsNoDelay)
{
    int gateCallbacks = 0;
    Brenvik::SceneLoadGate::add_BeforeSceneLoad(System::Action<>::FromLambda([&] { ++gateCallbacks; }));
    MakeLoader(0.0f);
    for (int frame = 0; frame < 5; ++frame)
        RunFrame();
    ASSERT_EQ(s_Requests.size(), 1u);
    EXPECT_EQ(s_Requests[0].name, Brenvik::BootSceneLoader::kMainScene);
    EXPECT_EQ(s_Requests[0].buildIndex, -1);
    EXPECT_EQ(s_Requests[0].mode, static_cast<int32_t>(QuarnEngine::SceneManagement::LoadSceneMode::Single));
    EXPECT_FALSE(s_Requests[0].mustCompleteNextFrame);
    EXPECT_EQ(gateCallbacks, 0) << "the boot load does not go through the gate";
    EXPECT_EQ(CountLogged("Boot: loading the main scene \"level1\""), 1);
}

TEST_F(BootSceneLoaderTest, HoldsTheLoadBackWhileItsStartDelayOfRealTimeLasts)
{
    // An hour of real time: the frames' fixed steps do not bring it nearer.
    MakeLoader(3600.0f);
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    EXPECT_TRUE(s_Requests.empty());
}
} // namespace GameTests
