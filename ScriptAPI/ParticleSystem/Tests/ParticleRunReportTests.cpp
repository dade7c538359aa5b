// The particle report a run ends with: every system of the loaded scenes counted, the playing ones, the
// live particles, and one hash over the systems' buffers in the order of their game objects' paths, so
// that the order the systems were made in changes nothing.
#include "Modules/ParticleSystem/ParticleRunReport.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSimulationFixture.h"

#include <cstdio>
#include <string>

namespace ParticleRunReportTests
{
using namespace ParticleSimulation;

// The systems are made into a loaded scene, as a run's objects are.
class ParticleRunReportTest : public ParticleSimulationTest
{
protected:
    void SetUp() override
    {
        ParticleSimulationTest::SetUp();
        ASSERT_NE(GetSceneManager(), nullptr);
        m_Scene = GetSceneManager()->CreateAndActivateEmptyScene();
    }

    void TearDown() override
    {
        ParticleSimulationTest::TearDown();
        GetSceneManager()->RemoveScene(m_Scene);
    }

    QuarnScene* m_Scene = nullptr;
};

TEST_F(ParticleRunReportTest, NoSystemGivesTheHashOfNoBytes)
{
    const ParticleRunReport report = MakeParticleRunReport();
    EXPECT_EQ(report.systems, 0u);
    EXPECT_EQ(report.alive, 0u);
    EXPECT_EQ(report.hash, ParticleSystemParticles::kHashBasis);
    EXPECT_EQ(std::string(FormatParticleRunReport(report).c_str()),
              "Particles: 0 systems (0 playing), 0 alive, hash cbf29ce484222325");
}

TEST_F(ParticleRunReportTest, CountsPlayingSystemsAndHashesTheBuffersInPathOrder)
{
    SystemSettings row;
    row.burstCount = 5;
    ParticleSystem& later = MakeConfigured(row); // made first, named last in path order
    later.GetGameObject().SetName("Zone B");
    row.seed = 777;
    row.burstCount = 3;
    ParticleSystem& earlier = MakeConfigured(row);
    earlier.GetGameObject().SetName("Zone A");
    Step(10);
    const size_t alive = earlier.GetParticleCount() + later.GetParticleCount();
    ASSERT_GT(earlier.GetParticleCount(), 0u);
    ASSERT_GT(later.GetParticleCount(), 0u);

    ParticleRunReport report = MakeParticleRunReport();
    EXPECT_EQ(report.systems, 2u);
    EXPECT_EQ(report.playing, 2u);
    EXPECT_EQ(report.alive, alive);
    // "Zone A" then "Zone B": one run of bytes over both buffers.
    const uint64_t inPathOrder = later.GetParticles().HashChannels(earlier.GetParticles().HashChannels());
    EXPECT_EQ(report.hash, inPathOrder);
    EXPECT_NE(report.hash, earlier.GetParticles().HashChannels(later.GetParticles().HashChannels()));
    const std::string line = FormatParticleRunReport(report).c_str();
    char expected[96];
    snprintf(expected, sizeof(expected), "Particles: 2 systems (2 playing), %zu alive, hash %016llx", alive,
             static_cast<unsigned long long>(inPathOrder));
    EXPECT_EQ(line, expected);

    // A paused system still counts with its particles, not as playing.
    later.Pause();
    report = MakeParticleRunReport();
    EXPECT_EQ(report.systems, 2u);
    EXPECT_EQ(report.playing, 1u);
    EXPECT_EQ(report.alive, alive);
}

TEST_F(ParticleRunReportTest, AChildSystemSortsByItsWholePath)
{
    SystemSettings row;
    row.burstCount = 4;
    ParticleSystem& child = MakeConfigured(row);
    row.seed = 2;
    ParticleSystem& parent = MakeConfigured(row);
    row.seed = 3;
    ParticleSystem& loose = MakeConfigured(row);
    parent.GetGameObject().SetName("B");
    child.GetGameObject().SetName("A");
    loose.GetGameObject().SetName("B-");
    child.GetGameObject().QueryTransform()->SetParent(parent.GetGameObject().QueryTransform());
    Step(3);
    // By path, byte by byte: "B", then "B-" ('-' before '/'), then the child "B/A".
    const ParticleRunReport report = MakeParticleRunReport();
    EXPECT_EQ(report.systems, 3u);
    const uint64_t expected =
        child.GetParticles().HashChannels(loose.GetParticles().HashChannels(parent.GetParticles().HashChannels()));
    EXPECT_EQ(report.hash, expected);
}
TEST_F(ParticleRunReportTest, OnlyTheSystemsOfLoadedScenesCount)
{
    SystemSettings row;
    row.burstCount = 4;
    ParticleSystem& loaded = MakeConfigured(row);
    RuntimeSceneManager& scenes = *GetSceneManager();
    QuarnScene* other = scenes.CreateEmptyScene();
    ASSERT_TRUE(scenes.SetActiveScene(other));
    row.seed = 5;
    ParticleSystem& inOther = MakeConfigured(row);
    Step(3);
    ASSERT_GT(loaded.GetParticleCount(), 0u);
    ASSERT_GT(inOther.GetParticleCount(), 0u);
    EXPECT_EQ(MakeParticleRunReport().systems, 2u);

    // A scene that is loading has not woken its objects: they are not counted.
    other->SetLoadingState(QuarnScene::LoadingState::Loading);
    ParticleRunReport report = MakeParticleRunReport();
    EXPECT_EQ(report.systems, 1u);
    EXPECT_EQ(report.alive, loaded.GetParticleCount());
    EXPECT_EQ(report.hash, loaded.GetParticles().HashChannels());

    // Without its scene, and made while no scene is active: the objects of no scene.
    scenes.RemoveScene(other);
    ASSERT_EQ(scenes.GetActiveScene(), nullptr);
    ParticleSystem& loose = MakeConfigured(row);
    Step(3);
    ASSERT_GT(loose.GetParticleCount(), 0u);
    report = MakeParticleRunReport();
    EXPECT_EQ(report.systems, 1u);
    EXPECT_EQ(report.playing, 1u);
    EXPECT_EQ(report.alive, loaded.GetParticleCount());
    EXPECT_EQ(report.hash, loaded.GetParticles().HashChannels());

    // Moved below an object of the loaded scene, it belongs to that scene through its root.
    loose.GetGameObject().QueryTransform()->SetParent(loaded.GetGameObject().QueryTransform());
    report = MakeParticleRunReport();
    EXPECT_EQ(report.systems, 2u);
    EXPECT_EQ(report.alive, loaded.GetParticleCount() + loose.GetParticleCount());
}
} // namespace ParticleRunReportTests
