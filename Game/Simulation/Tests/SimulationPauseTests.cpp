// The simulation pause in the level scene: the level state decides through the running states whether
// the engine clock runs (1) or nearly stands (the float nearest 1e-6) and whether the stepper is paused;
// the flag is written only on moves into or out of the running states; destroying the clock's controller
// or quitting leaves nothing paused.
#include "Game/Bridge/Tests/BridgeRunFixture.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Settings/SimulationPauseFlag.h"
#include "Game/Settings/TimeScaleController.h"
#include "Game/Simulation/PhysicsPauseLink.h"
#include "Game/Simulation/SimulationPauseRule.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Time.h"

#include <initializer_list>

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::TimeScaleController;

namespace
{
class SimulationPauseTest : public BridgeRunFixture
{
public:
    // The level scene with the pause behaviours on one object; the rule runs in the states given.
    void Start(std::initializer_list<LevelState> running)
    {
        Brenvik::LevelSceneLayout layout = Layout();
        layout.vehicleCount = 0;
        BuildScene(layout);
        m_Scene.broadcaster->ChangeState(LevelState::kBuilding, true);
        Ref<QuarnEngine::GameObject> holder =
            ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Pause"));
        m_Scene.roots.push_back(holder);
        holder->SetActive(false);
        m_Flag = holder->AddComponent<Brenvik::SimulationPauseFlag>();
        Ref<Brenvik::SimulationPauseRule> rule = holder->AddComponent<Brenvik::SimulationPauseRule>();
        for (LevelState state : running)
            rule->runningStates->Add(state);
        m_Clock = holder->AddComponent<TimeScaleController>();
        holder->AddComponent<Brenvik::PhysicsPauseLink>();
        holder->SetActive(true);
        m_Flag->AddChangeListener(
            Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Writes; }));
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        ASSERT_EQ(m_Scene.broadcaster->get_State(), Brenvik::LevelState::kBuilding);
        ASSERT_TRUE(m_Flag->get_IsPaused()) << "building: paused from the start";
        m_Writes = 0;
    }
    void Enter(LevelState state)
    {
        m_Scene.broadcaster->ChangeState(state, true);
        RunFrame();
    }
    void TearDown() override
    {
        QuarnEngine::Time::set_timeScale(1.0f);
        BridgeRunFixture::TearDown();
        // A quitting test leaves the refresh scheduler refusing work, which the later tests need.
        Ostrevan::RefreshScheduler::ResetForTests();
    }

    Ref<Brenvik::SimulationPauseFlag> m_Flag;
    Ref<TimeScaleController> m_Clock;
    int32_t m_Writes = 0;
};
} // namespace

TEST_F(SimulationPauseTest, OnlyTheRunningStatesRunTheClockAndTheStepper)
{
    Start({LevelState::kSimulation, LevelState::kSecondary});
    struct Case
    {
        Brenvik::LevelState state;
        bool paused;
        int32_t writes; // of the flag, from the first case to this one
    };
    const Case cases[] = {
        {LevelState::kSimulation, false, 1}, {LevelState::kSecondary, false, 1},  {LevelState::kBuilding, true, 2},
        {LevelState::kStopped, true, 2},     {LevelState::kAltBuilding, true, 2}, {LevelState::kPaused, true, 2},
        {LevelState::kFinished, true, 2},    {LevelState::kSimulation, false, 3}, {LevelState::kSecondary, false, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        Enter(c.state);
        EXPECT_EQ(QuarnEngine::Time::get_timeScale(), c.paused ? 1e-6f : 1.0f);
        EXPECT_NE(QuarnEngine::Time::get_timeScale(), 0.0f);
        EXPECT_EQ(m_Stepper->paused, c.paused);
        EXPECT_EQ(m_Flag->get_IsPaused(), c.paused);
        EXPECT_EQ(m_Writes, c.writes);
    }
}

TEST_F(SimulationPauseTest, AnEmptyListPausesInEveryState)
{
    Start({});
    for (LevelState state : {LevelState::kSimulation, LevelState::kBuilding, LevelState::kSecondary,
                             LevelState::kFinished, LevelState::kStopped, LevelState::kAltBuilding})
    {
        SCOPED_TRACE(state);
        Enter(state);
        EXPECT_TRUE(m_Stepper->paused);
        EXPECT_EQ(QuarnEngine::Time::get_timeScale(), TimeScaleController::kPausedTimeScale);
    }
    EXPECT_EQ(m_Writes, 0) << "paused since the start, never written again";
}

TEST_F(SimulationPauseTest, DestroyingTheClockControllerWhilePausedRestoresTheClock)
{
    Start({LevelState::kSimulation, LevelState::kSecondary});
    Enter(LevelState::kBuilding);
    ASSERT_EQ(QuarnEngine::Time::get_timeScale(), TimeScaleController::kPausedTimeScale);
    QuarnEngine::Object::DestroyImmediate(m_Clock);
    EXPECT_EQ(QuarnEngine::Time::get_timeScale(), 1.0f);
    EXPECT_TRUE(m_Stepper->paused) << "the stepper's switch is the link's";
}

TEST_F(SimulationPauseTest, QuittingClearsTheStepperSwitchAndTheClock)
{
    Start({LevelState::kSimulation, LevelState::kSecondary});
    Enter(LevelState::kBuilding);
    ASSERT_TRUE(m_Stepper->paused);
    ASSERT_TRUE(QuarnEngine::Application::quitting);
    QuarnEngine::Application::quitting->Invoke();
    EXPECT_FALSE(m_Stepper->paused);
    EXPECT_EQ(QuarnEngine::Time::get_timeScale(), 1.0f);
}
} // namespace GameTests
