// The stepper: the order of one step, the first stepping fixed update after a reset, the per-frame
// limit, the random generator re-seeded at each reset, and the simulation's outcome repeating across
// rebuilt worlds, scenes torn down and built again, and job-queue sizes.
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerCircleCollider.h"
#include "Game/SceneRequests/LevelFlow.h"
#include "Game/Simulation/GameUtility.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "StandIns/GamePhysics2D/Shapes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::FarseerRigidbody;
using Brenvik::GameEvent;
using Brenvik::SimulationStepper;
using Strings = std::vector<std::string>;

namespace
{
using SimulationStepperTest = SimulationSceneFixture;

// The name is copied into the lambda, but the log and the stepper are captured by reference, so
// both must live as long as the event can still be raised. The step count is read when the event
// fires, not when the listener is added, so an entry such as "before@1" shows that the count had
// already gone up by then.
void Listen(Ref<GameEvent> gameEvent, std::string name, Strings& log, SimulationStepper& stepper)
{
    GameEvent::op_Addition(gameEvent, System::Action<>::FromLambda([name, &log, &stepper] {
                               log.push_back(name + "@" + std::to_string(stepper.get_stepCount()));
                           }));
}

// Adds one entry each time it is resumed and never ends, so its place in the log shows where in a
// step the routines are advanced. The log is passed as a pointer because the coroutine outlives
// the call that starts it.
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
    // Works on the bit pattern, not the value, so two runs match only if their floats are
    // identical: the smallest rounding difference changes the hash, and 0.0 and -0.0 count as
    // different.
    auto mix = [&hash](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // Takes the lowest byte first by shifting, so the result does not depend on the machine's
        // byte order. For 1.0f, whose bits are 0x3f800000, the bytes go in as 00, 00, 80, 3f.
        for (int i = 0; i < 4; ++i)
            hash = (hash ^ ((bits >> (8 * i)) & 0xffu)) * 1099511628211ull;
    };
    // The hash depends on the order of the bodies, so hashes can be compared only between lists
    // built in the same order.
    for (const Ref<FarseerRigidbody>& body : bodies)
    {
        GamePhysics::Body& b = *body->get_body();
        mix(b.get_Position().x);
        mix(b.get_Position().y);
        mix(b.get_Rotation());
        mix(b.get_LinearVelocity().x);
        mix(b.get_LinearVelocity().y);
        mix(b.get_AngularVelocity());
        // The transform is hashed beside the body, so a run whose physics agrees but whose
        // displayed placement differs is still noticed. Only x and y go in; a difference in z
        // alone would not show.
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
    // The listeners are added out of order on purpose, with phase 6 and the finish ahead of phase
    // 1. The sequence in the log therefore comes from the stepper and not from the order of
    // subscription.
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
    // "finished@0" still carries the old count, while the events of the step itself carry 1, so
    // the count rises before beforeStep is raised. The routine runs once, after phase 6 and before
    // the closing finish. Starting it adds no entry by itself, or "routine" would stand first.
    EXPECT_EQ(log, (Strings{"finished@0", "before@1", "phase1@1", "phase2@1", "phase3@1", "phase4@1", "phase5@1",
                            "phase6@1", "routine", "finished@1"}));
    log.clear();
    // Once stopped, a fixed update must raise no event and resume no routine; a single entry from
    // either would fail the check below.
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
    // The calls of a row all fall in one frame. In the first row the fourth and fifth calls do
    // nothing, which gives 3 steps. The second row reaches 2 x 2 = 4 steps, so the limit of three
    // is not a limit on steps. The last row makes a single call run on until the count is 6,
    // although it asks for no steps per call.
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
        // Each start puts the step count back to 0, so the expected steps of a row are counted
        // from its own start and not added to those of the row before.
        m_Stepper->StartStepping();
        m_Stepper->stepsPerFixedUpdate = c.stepsPerFixedUpdate;
        m_Stepper->fastForwardToStep = c.fastForwardToStep;
        // No frame passes between the rows, so the stored frame is set to a number that differs
        // from the current one. Otherwise the calls of an earlier row could count against the
        // limit of this one.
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
    // The two runs are separated by nothing but StartStepping, so equal numbers show that starting
    // alone is enough to seed the generator again.
    for (std::vector<int32_t>& run : runs)
    {
        m_Stepper->StartStepping();
        for (int i = 0; i < 5; ++i)
            run.push_back(m_Stepper->random->Next());
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Clearing also drops the generator, so code that draws random numbers needs a started
    // simulation and must not keep relying on the generator after a clear.
    m_Stepper->ClearSimulation();
    EXPECT_TRUE(m_Stepper->random.IsNull());
    EXPECT_FALSE(m_Stepper->get_active());
}

TEST_F(SimulationStepperTest, OutcomeRepeatsWhenWorldIsRebuiltWhateverTheJobWorkers)
{
    MakeSimulation();
    std::vector<Ref<FarseerRigidbody>> bodies;
    // For i = 58 the column is 8 and the row 5, so the circle starts at x = 8.8 + 0.05 = 8.85 and
    // y = 4.5. The shift by i % 3 puts neighbours in a column slightly off centre, so the stacks
    // topple. Rows are 0.9 apart and the circles 1.0 across, so neighbours in a column overlap
    // from the start and contacts exist at once.
    for (int i = 0; i < 199; ++i) // ten columns of falling and stacking circles
        bodies.push_back(MakeBody("stacked", 1.1f * static_cast<float>(i % 10) + 0.05f * static_cast<float>(i % 3),
                                  0.9f * static_cast<float>(i / 10)));
    // Must stay the last body added, because the run below gives the large radius to the last
    // entry. With radius 8 and its centre at y = -9, its top is at y = -1, just under the lowest
    // row, whose undersides are at -0.5.
    bodies.push_back(MakeBody("ground", 5.0f, -9.0f, 0)); // a hill the columns fall on and roll off
    auto run = [&] {
        m_Stepper->StartStepping();
        // The shapes are added after StartStepping, in each run again, because they belong to the
        // bodies of the world just built and these objects have no collider component to supply
        // them.
        for (size_t i = 0; i < bodies.size(); ++i)
            bodies[i]->get_body()->CreateFixture(ScriptRuntime::New<GamePhysics::CircleShape>(i + 1 == bodies.size() ? 8.0f : 0.5f, 1.0f));
        for (int step = 0; step < 120; ++step)
            m_Stepper->Step();
        // Taken before ClearSimulation, since it reads the bodies of the running world.
        const uint64_t hash = HashState(bodies);
        m_Stepper->ClearSimulation();
        return hash;
    };
    ASSERT_EQ(GetJobQueue(), nullptr);
    // The baseline and its first repeat both run without a job queue, so a failure here points to
    // the rebuild itself and not to the workers.
    const uint64_t first = run();
    EXPECT_EQ(run(), first);
    // Nothing on the simulation path uses the job queue; this guards the outcome against a later change
    // that would, whatever the worker count.
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(workers);
        // The queue lives for one run only and is destroyed before the comparison, so the next
        // pass can create one with another worker count and no queue is left for later tests.
        CreateJobQueue("Job", "Worker", workers);
        const uint64_t withQueue = run();
        DestroyJobQueue();
        EXPECT_EQ(withQueue, first);
    }
}

TEST_F(SimulationStepperTest, OutcomeRepeatsWhenTheSceneIsTornDownAndBuiltAgainWhateverTheJobWorkers)
{
    MakeSimulation();
    // 200 bodies as a level brings them: objects with their colliders, ten columns of circles that fall
    // on a static hill, stack and roll off. The run's world orders its bodies by position, so a scene
    // built again (new objects, new instance IDs) gives the same world.
    auto build = [this] {
        std::vector<Ref<QuarnEngine::GameObject>> scene;
        for (int i = 0; i < 200; ++i)
        {
            const bool hill = i == 199;
            Ref<QuarnEngine::GameObject> go = Make(hill ? "hill" : "stacked");
            // Kept inactive while the position, the body type and the radius are set, so the
            // components come alive with their final values and not with their defaults.
            go->SetActive(false);
            go->get_transform()->set_position(
                hill ? QuarnEngine::Vector3{5.0f, -9.0f, 0.0f}
                     : QuarnEngine::Vector3{1.1f * static_cast<float>(i % 10) + 0.05f * static_cast<float>(i % 3),
                                            0.9f * static_cast<float>(i / 10), 0.0f});
            go->AddComponent<FarseerRigidbody>()->bodyType = hill ? 0 : 2;
            go->AddComponent<Brenvik::FarseerCircleCollider>()->radius = hill ? 8.0f : 0.5f;
            go->SetActive(true);
            scene.push_back(go);
        }
        return scene;
    };
    constexpr int kSteps = 150;
    auto run = [&] {
        std::vector<Ref<QuarnEngine::GameObject>> scene = build();
        m_Stepper->StartStepping();
        for (int step = 0; step < kSteps; ++step)
            m_Stepper->Step();
        std::vector<Ref<FarseerRigidbody>> bodies;
        // The bodies are read from the world and not from the scene vector, so the order in which
        // the world holds them is part of the compared outcome. Each body leads back to its
        // component through its user data.
        Ref<System::Collections::Generic::List<GamePhysics::Body>> list = m_World->get_BodyList();
        for (int32_t i = 0; i < list->Count(); ++i)
            bodies.push_back(ScriptRuntime::Cast<FarseerRigidbody>((*list)[i]->get_UserData()));
        // Without this count, runs that all lost the same bodies, or had none at all, could still
        // give equal hashes and pass.
        EXPECT_EQ(bodies.size(), 200u);
        const uint64_t hash = HashState(bodies);
        // The hash is taken first, then the world is cleared, then the objects are destroyed at
        // once. Objects left over would still be in the scene when the next run builds its own
        // 200.
        m_Stepper->ClearSimulation();
        for (Ref<QuarnEngine::GameObject>& go : scene)
            QuarnEngine::Object::DestroyImmediate(go);
        return hash;
    };
    ASSERT_EQ(GetJobQueue(), nullptr);
    const uint64_t first = run();
    struct Row
    {
        const char* name;
        int workers; // 0: no job queue
    };
    const Row rows[] = {{"built again", 0}, {"1 job worker", 1}, {"7 job workers", 7}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (row.workers > 0)
            CreateJobQueue("Job", "Worker", row.workers);
        const uint64_t again = run();
        if (row.workers > 0)
            DestroyJobQueue();
        EXPECT_EQ(again, first);
        // Printed so the hashes of separate test runs can be compared too. The cast is needed
        // because uint64_t is not unsigned long long on every platform, while the format asks for
        // exactly that.
        std::printf("[ hash     ] %s: %016llx\n", row.name, static_cast<unsigned long long>(again));
    }
}

TEST_F(SimulationStepperTest, LevelStatesStartAndStopTheSimulationWhenABroadcasterIsInTheScene)
{
    Ref<Brenvik::StateBroadcaster> broadcaster = MakeLevelState(0);
    MakeSimulation();
    // The broadcaster has to exist before these frames, as the check below needs the stepper to
    // have picked it up by then.
    for (int frame = 0; frame < 3; ++frame)
        RunFrame(); // the initialisation runs
    ASSERT_EQ(m_Stepper->broadcaster.Get(), broadcaster.Get());
    struct Case
    {
        Brenvik::LevelState state;
        bool active;
        bool running;
        bool stoppedOrAltBuilding;
    };
    const Case cases[] = {{LevelState::kSimulation, true, true, false},  {LevelState::kStopped, true, false, true},
                          {LevelState::kSecondary, true, true, false},   {LevelState::kOverlayOne, true, true, false},
                          {LevelState::kAltBuilding, true, false, true}, {LevelState::kSimulation, true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        // Stepping before the change makes a rebuild visible. In the overlay row the count is 0
        // after kSecondary, becomes 1 here and stays 1, because that state keeps the world; the
        // states that rebuild put it back to 0.
        m_Stepper->Step();
        broadcaster->ChangeState(c.state, true);
        EXPECT_EQ(m_Stepper->get_active(), c.active);
        EXPECT_EQ(m_Stepper->running, c.running);
        EXPECT_EQ(m_Stepper->stoppedOrAltBuilding, c.stoppedOrAltBuilding);
        EXPECT_EQ(m_Stepper->get_stepCount(), c.state == LevelState::kOverlayOne ? 1 : 0)
            << "a new world starts at step 0";
    }
}

TEST_F(SimulationStepperTest, StateSetRunsOrStopsOnANewWorldWhenTheStateSaysSo)
{
    MakeSimulation();
    std::vector<bool> heard;
    m_Stepper->add_StoppedOrAltBuildingChanged(
        System::Action<bool>::FromLambda([&heard](bool value) { heard.push_back(value); }));
    // Every stored number, one past the last state too.
    for (int32_t state = 0; state <= 10; ++state)
    {
        SCOPED_TRACE(state);
        m_Stepper->StartStepping();
        m_Stepper->Step();
        // Set by parity so the states that change nothing meet both values: 0, 4, 6 and 10 begin
        // with true and 5 with false. A state that always wrote the same value would fail one of
        // them.
        m_Stepper->running = state % 2 == 0; // left as it is by the states that change nothing
        const bool before = m_Stepper->running;
        // StartStepping and Step come before this, so only what OnStateSet itself raises is
        // counted.
        heard.clear();
        m_Stepper->OnStateSet(static_cast<LevelState>(state));
        const bool runs = state == 1 || state == 3;
        const bool stops = state == 2 || state == 7 || state == 8 || state == 9;
        EXPECT_EQ(m_Stepper->running, runs || (!stops && before));
        EXPECT_EQ(m_Stepper->get_stepCount(), runs || stops ? 0 : 1) << "a new world starts at step 0";
        EXPECT_TRUE(m_Stepper->get_active());
        EXPECT_EQ(m_Stepper->stoppedOrAltBuilding, state == 8 || state == 9);
        // The event must come exactly once per call, even when its value is the same as last time:
        // states 0 to 7 each report false again.
        EXPECT_EQ(heard, std::vector<bool>{state == 8 || state == 9});
    }
}

TEST_F(SimulationStepperTest, StateChangeClearsTheWorldWhenTheStateIsInTheMask)
{
    MakeSimulation();
    for (int32_t state = 0; state <= 10; ++state)
    {
        SCOPED_TRACE(state);
        m_Stepper->StartStepping();
        m_Stepper->OnStateChanged(LevelState::kPaused, static_cast<LevelState>(state));
        // 0x30E has bits 1, 2, 3, 8 and 9 set, so those states clear the world. For state 8 the
        // shift gives 3, whose lowest bit is 1: cleared. For state 7 it gives 6, whose lowest bit
        // is 0: kept. State 10 lies past the last state and is kept.
        const bool cleared = state <= 9 && ((0x30E >> state) & 1) != 0;
        EXPECT_EQ(m_Stepper->get_active(), !cleared);
        EXPECT_EQ(m_Stepper->random.IsNull(), cleared);
    }
}

TEST_F(SimulationStepperTest, RebuiltWorldClosesTheRunOnceWhenTheLevelAsksForIt)
{
    struct Case
    {
        const char* name;
        bool own;
        int32_t kind;
        Brenvik::LevelState state;
        int closings;
        bool quick;
    };
    // An own level is judged by its own rule, ahead of the kind: kind 1 in the finished state
    // closes the run when the level is own and does not when it is not. Stopped is the other way
    // round.
    const Case cases[] = {
        {"own level, building", true, 0, LevelState::kBuilding, 1, true},
        {"own level, running", true, 0, LevelState::kSimulation, 1, false},
        {"own level, stopped", true, 0, LevelState::kStopped, 0, false},
        {"own level of kind 1, finished", true, 1, LevelState::kFinished, 1, false},
        {"kind 1, running", false, 1, LevelState::kSimulation, 1, false},
        {"kind 1, stopped", false, 1, LevelState::kStopped, 1, false},
        {"kind 1, finished", false, 1, LevelState::kFinished, 0, false},
        {"kind 1, other building", false, 1, LevelState::kAltBuilding, 0, false},
        {"kind 0, running", false, 0, LevelState::kSimulation, 0, false},
    };
    Ref<Brenvik::StateBroadcaster> broadcaster = MakeLevelState(0);
    MakeSimulation();
    for (int frame = 0; frame < 3; ++frame)
        RunFrame(); // the initialisation runs
    ASSERT_EQ(m_Stepper->levelSource.Get(), m_LevelSource.Get());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_LevelSource->currentLevel = MakeLevel(c.kind, false, c.own);
        // The counters are static and outlast a row, so they are cleared before each one; after
        // that, -1 as the last reason means that nothing was closed.
        Brenvik::LevelFlow::Clear();
        // Written straight to the field and not through ChangeState, so no announcement goes out
        // and the StartStepping below is the row's only rebuild.
        broadcaster->state = c.state;
        m_Stepper->StartStepping();
        for (int i = 0; i < 3; ++i)
            m_Stepper->FixedUpdate();
        EXPECT_EQ(Brenvik::LevelFlow::closeCount, c.closings) << "once per rebuild";
        EXPECT_EQ(Brenvik::LevelFlow::lastReason, c.closings ? 3 : -1);
        EXPECT_EQ(Brenvik::LevelFlow::lastQuick, c.quick);
    }
}

TEST_F(SimulationStepperTest, DumpBodiesLogsALinePerBodyInTheWorldsOrderWhenAtTheStep)
{
    MakeSimulation();
    MakeBody("first", 1.0f, 2.0f);
    MakeBody("second", -3.0f, 0.5f, 0);
    m_Stepper->StartStepping();
    // Drops whatever was logged while the world was set up, since the check below counts every
    // entry.
    m_Log.Clear();
    m_Stepper->LogBodiesAtStep(System::String::FromUtf8("at step 1"), 1);
    EXPECT_EQ(CountLogged("at step"), 0) << "another step";
    m_Stepper->LogBodiesAtStep(System::String::FromUtf8("at step 0"), 0);
    std::vector<std::string> messages;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        messages.push_back(entry.message.c_str());
    // One entry is the title and one holds all the bodies, each on a line with its own line end.
    // The failed request for step 1 must have added nothing, or there would be more than two.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "at step 0");
    // The run's world orders its bodies by position, x first: "second" is made first there.
    EXPECT_EQ(messages[1], "0 | second | (-3.0000, 0.5000) | 0.0000 | (0.0000, 0.0000) | 0.0000\n"
                           "1 | first | (1.0000, 2.0000) | 0.0000 | (0.0000, 0.0000) | 0.0000\n");
}
} // namespace GameTests
