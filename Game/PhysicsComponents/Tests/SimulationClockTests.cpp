// The simulation clock: the physics components find the stepper through the hooks the simulation
// area installs when the module registers, exactly as the stepper's singleton finds it, and read it.
#include "Game/PhysicsComponents/SimulationClock.h"
#include "Game/Simulation/SimulationClockSource.h"
#include "Game/Tests/SimulationSceneFixture.h"

namespace GameTests
{
namespace
{
using SimulationClockTest = SimulationSceneFixture;
namespace Clock = Brenvik::SimulationClock;
} // namespace

TEST_F(SimulationClockTest, FindsTheStepperItsSingletonKnowsAndReadsItsStepAndEvent)
{
    EXPECT_TRUE(Clock::Existing().IsNull()); // none made, and asking makes none
    MakeSimulation();
    Ref<QuarnEngine::MonoBehaviour> stepper = Clock::Existing();
    ASSERT_EQ(stepper.Get(), static_cast<QuarnEngine::MonoBehaviour*>(m_Stepper.Get()));
    EXPECT_EQ(Clock::Instance().Get(), stepper.Get());
    m_Stepper->StartStepping();
    for (int step = 0; step < 3; ++step)
        m_Stepper->Step();
    EXPECT_GT(Clock::StepCount(stepper), 0);
    EXPECT_EQ(Clock::StepCount(stepper), m_Stepper->get_stepCount());
    EXPECT_EQ(Clock::StepLength(stepper), m_Stepper->get_StepLength());
    EXPECT_EQ(Clock::AfterContacts(stepper).Get(), m_Stepper->afterStepPhase5.Get());
}

TEST_F(SimulationClockTest, AnswersNoStepperWithoutItsHooksAndRaisesOnANullOne)
{
    MakeSimulation();
    Clock::SetHooks(nullptr);
    const bool existing = !Clock::Existing().IsNull(), instance = !Clock::Instance().IsNull();
    Brenvik::InstallSimulationClock();
    EXPECT_FALSE(existing);
    EXPECT_FALSE(instance);
    EXPECT_EQ(Clock::Existing().Get(), static_cast<QuarnEngine::MonoBehaviour*>(m_Stepper.Get()));
    const Ref<QuarnEngine::MonoBehaviour> none;
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&none] { Clock::StepCount(none); }).className, "NullReferenceException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&none] { Clock::StepLength(none); }).className, "NullReferenceException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&none] { Clock::AfterContacts(none); }).className,
              "NullReferenceException");
}
} // namespace GameTests
