// The stepper: the order of one step, the first stepping fixed update after a reset, the per-frame
// limit, the random generator re-seeded at each reset, and the simulation's outcome repeating across
// rebuilt worlds and job-queue sizes.
#include "Game/LevelRuntime/GameUtility.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "StandIns/GamePhysics2D/Shapes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::FarseerRigidbody;
using Brenvik::GameEvent;
using Brenvik::SimulationStepper;
using Strings = std::vector<std::string>;

namespace
{
using SimulationStepperTest = SimulationSceneFixture;

void Listen(Ref<GameEvent> gameEvent, std::string name, Strings& log, SimulationStepper& stepper)
{
    GameEvent::op_Addition(gameEvent, System::Action<>::FromLambda([name, &log, &stepper] {
                               log.push_back(name + "@" + std::to_string(stepper.get_stepCount()));
                           }));
}

Ref<System::Collections::IEnumerator> Forever(Strings* log)
{
    for (;;)
    {
        log->push_back("routine");
        co_yield nullptr;
    }
}

// FNV-1a over the bytes of every body's position, angle and velocities and every transform's position.
uint64_t HashState(const std::vector<Ref<FarseerRigidbody>>& bodies)
{
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i)
            hash = (hash ^ ((bits >> (8 * i)) & 0xffu)) * 1099511628211ull;
    };
    for (const Ref<FarseerRigidbody>& body : bodies)
    {
        GamePhysics::Body& b = *body->get_body();
        mix(b.get_Position().x);
        mix(b.get_Position().y);
        mix(b.get_Rotation());
        mix(b.get_LinearVelocity().x);
        mix(b.get_LinearVelocity().y);
        mix(b.get_AngularVelocity());
        const QuarnEngine::Vector3 shown = body->get_transform()->get_position();
        mix(shown.x);
        mix(shown.y);
        mix(body->get_appliedAngle());
    }
    return hash;
}
} // namespace

TEST_F(SimulationStepperTest, StepRaisesItsEventsAroundThePhysicsStepInOrder)
{
    MakeSimulation();
    Strings log;
    SimulationStepper& s = *m_Stepper;
    Listen(s.beforeStep, "before", log, s);
    Listen(s.afterStepPhase6, "phase6", log, s);
    Listen(s.stepFinished, "finished", log, s);
    Listen(s.afterStepPhase1, "phase1", log, s);
    Listen(s.afterStepPhase2, "phase2", log, s);
    Listen(s.afterStepPhase3, "phase3", log, s);
    Listen(s.afterStepPhase5, "phase5", log, s);
    Listen(s.afterStepPhase4, "phase4", log, s);
    Ref<FarseerRigidbody> owner = MakeBody("owner", 0.0f, 0.0f);
    s.StartStepping();
    Brenvik::GameUtility::StartRoutine(owner, Forever(&log));
    s.FixedUpdate(); // the first after a reset: stepFinished once before the step
    EXPECT_EQ(log, (Strings{"finished@0", "before@1", "phase1@1", "phase2@1", "phase3@1", "phase4@1", "phase5@1",
                            "phase6@1", "routine", "finished@1"}));
    log.clear();
    s.StopStepping();
    s.FixedUpdate();
    EXPECT_TRUE(log.empty()) << "not running";
}

TEST_F(SimulationStepperTest, FixedUpdateStepsOnlyAsFarAsItsLimitsAllow)
{
    struct Case
    {
        const char* name;
        int32_t stepsPerFixedUpdate;
        float fastForwardToStep;
        int calls;
        int32_t steps;
    };
    const Case cases[] = {
        {"defaults: three of five calls in a frame", 1, 0.0f, 5, 3},
        {"two per call", 2, 0.0f, 2, 4},
        {"none per call", 0, 0.0f, 5, 0},
        {"negative per call", -1, 0.0f, 1, 0},
        {"fast forward even when none per call", 0, 6.0f, 1, 6},
    };
    MakeSimulation();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Stepper->StartStepping();
        m_Stepper->stepsPerFixedUpdate = c.stepsPerFixedUpdate;
        m_Stepper->fastForwardToStep = c.fastForwardToStep;
        m_Stepper->m_LastFrame = -1; // a new frame for the counter
        for (int i = 0; i < c.calls; ++i)
            m_Stepper->FixedUpdate();
        EXPECT_EQ(m_Stepper->get_stepCount(), c.steps);
    }
}

TEST_F(SimulationStepperTest, RandomRepeatsWhenTheSimulationIsReset)
{
    MakeSimulation();
    std::vector<int32_t> runs[2];
    for (std::vector<int32_t>& run : runs)
    {
        m_Stepper->StartStepping();
        for (int i = 0; i < 5; ++i)
            run.push_back(m_Stepper->random->Next());
    }
    EXPECT_EQ(runs[0], runs[1]);
    m_Stepper->ClearSimulation();
    EXPECT_TRUE(m_Stepper->random.IsNull());
    EXPECT_FALSE(m_Stepper->get_active());
}

TEST_F(SimulationStepperTest, OutcomeRepeatsWhenWorldIsRebuiltWhateverTheJobWorkers)
{
    MakeSimulation();
    std::vector<Ref<FarseerRigidbody>> bodies;
    for (int i = 0; i < 12; ++i)
        bodies.push_back(MakeBody("stacked", 0.1f * static_cast<float>(i % 3), 0.9f * static_cast<float>(i)));
    bodies.push_back(MakeBody("ground", 0.0f, -1.0f, 0));
    auto run = [&] {
        m_Stepper->StartStepping();
        for (size_t i = 0; i < bodies.size(); ++i)
            bodies[i]->get_body()->CreateFixture(ScriptRuntime::New<GamePhysics::CircleShape>(i + 1 == bodies.size() ? 0.6f : 0.5f, 1.0f));
        for (int step = 0; step < 120; ++step)
            m_Stepper->Step();
        const uint64_t hash = HashState(bodies);
        m_Stepper->ClearSimulation();
        return hash;
    };
    ASSERT_EQ(GetJobQueue(), nullptr);
    const uint64_t first = run();
    EXPECT_EQ(run(), first);
    // Nothing on the simulation path uses the job queue; this guards the outcome against a later change
    // that would, whatever the worker count.
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(workers);
        CreateJobQueue("Job", "Worker", workers);
        const uint64_t withQueue = run();
        DestroyJobQueue();
        EXPECT_EQ(withQueue, first);
    }
}
TEST_F(SimulationStepperTest, LevelStatesStartAndStopTheSimulationWhenABroadcasterIsInTheScene)
{
    Ref<Brenvik::StateBroadcaster> broadcaster = Make("state")->AddComponent<Brenvik::StateBroadcaster>();
    MakeSimulation();
    for (int frame = 0; frame < 3; ++frame)
        RunFrame(); // the initialisation runs
    ASSERT_EQ(m_Stepper->broadcaster.Get(), broadcaster.Get());
    struct Case
    {
        int32_t state;
        bool active;
        bool running;
        bool stoppedOrAltBuilding;
    };
    const Case cases[] = {{1, true, true, false}, {8, true, false, true}, {3, true, true, false},
                          {5, true, true, false}, {9, true, false, true}, {1, true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_Stepper->Step();
        broadcaster->ChangeState(c.state, true);
        EXPECT_EQ(m_Stepper->get_active(), c.active);
        EXPECT_EQ(m_Stepper->running, c.running);
        EXPECT_EQ(m_Stepper->stoppedOrAltBuilding, c.stoppedOrAltBuilding);
        EXPECT_EQ(m_Stepper->get_stepCount(), c.state == 5 ? 1 : 0) << "a new world starts at step 0";
    }
}
} // namespace GameTests
