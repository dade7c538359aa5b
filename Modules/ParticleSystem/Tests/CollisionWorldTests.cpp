// The collision and trigger modules against the physics world, through a 2D physics service that
// stands for the engine's: a floor at y = 0 that every lane's circle crossing it hits, and below
// which every particle is inside the listed trigger colliders. The window of queried particles and
// its budget, the fixed-length segments and the cache of the budgeted qualities, the spaces of the
// hits and the cache keys, the pending pushes on bodies, a 3D world without its service; the trigger
// actions, their lists and inside bits, the stored form, and the trigger message's age cap.
#include "Modules/ParticleSystem/Modules/CollisionModule.h"

#include "Modules/ParticleSystem/ParticlePhysics2D.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Tests/FloorPhysics2D.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Logging/LogEntry.h"
#include "Runtime/Logging/LogSink.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <vector>

namespace CollisionWorldTests
{
using namespace ParticlePhysicsTestSupport;

// The log sink's lambda captures nothing, so the messages it receives are gathered here.
std::vector<std::string> s_Logged;

class CollisionWorld : public ParticleSystemObjectTest
{
protected:
    // The base set-up comes first because Module() reaches through m_System. Bounce 1 and dampen 0
    // make the response a plain mirror, so the expected positions and speeds follow directly from
    // the overshoot.
    void SetUp() override
    {
        ParticleSystemObjectTest::SetUp();
        m_Previous = GetPhysicsManager2DModule();
        SetPhysicsManager2DModule(&m_Physics);
        CollisionModule& module = Module();
        module.SetEnabled(true);
        module.type = static_cast<int32_t>(ParticleCollisionType::World);
        module.collisionMode = static_cast<int32_t>(ParticleCollisionMode::Collision2D);
        module.bounce.Reset(MinMaxCurveState::Constant, 1.0f);
        module.dampen.Reset(MinMaxCurveState::Constant, 0.0f);
        m_System->EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    }
    // The earlier service is put back before the fixture goes, since m_Physics is a member and the
    // global pointer would otherwise outlive it.
    void TearDown() override
    {
        SetPhysicsManager2DModule(m_Previous);
        ParticleSystemObjectTest::TearDown();
    }

    CollisionModule& Module() { return m_System->GetModules().collisionModule; }
    ParticleSystemParticles& Particles() { return m_System->GetParticles(); }
    ParticleSystemState& State() { return m_System->GetState(); }

    // A particle of size 1 (radius 0.5), half way through a 1 s life.
    size_t Add(const Vector3f& position, const Vector3f& velocity)
    {
        ParticleSystemParticles& particles = Particles();
        const size_t i = particles.Count();
        // Unlike a fixed reserve, this one grows with the index, because some tests add a thousand
        // particles.
        particles.Reserve(RoundUpParticles(i + 1, ParticleSystemParticles::kCapacityGranule));
        particles.Resize(i + 1);
        for (int c = 0; c < 3; ++c)
        {
            particles.position[c][i] = position[c];
            particles.velocity[c][i] = velocity[c];
            // With no animated part, the stored velocity is the particle's whole motion.
            particles.animatedVelocity[c][i] = 0.0f;
        }
        particles.startSize[0][i] = 1.0f;
        particles.randomSeed[i] = static_cast<uint32_t>(i);
        particles.age[i] = 50.0f;
        particles.invStartLifetime[i] = 1.0f;
        return i;
    }
    Vector3f Position(size_t i) { return Vector3f(Particles().position[0][i], Particles().position[1][i], Particles().position[2][i]); }
    Vector3f Velocity(size_t i) { return Vector3f(Particles().velocity[0][i], Particles().velocity[1][i], Particles().velocity[2][i]); }

    // One collision step of every particle with the given budget, as the update runs it.
    void Step(uint64_t budget = 0, float dt = 0.02f)
    {
        ParticleSystemUpdateData data(m_System, &m_System->GetSettings(), &State(), dt, 0);
        Module().PreparePlanes(data);
        // Takes the place of the share-out among systems: the budget is written straight into the
        // state. It is rounded up to a multiple of four; the budgets of 0, 4, 8 and 100 used here
        // stay as they are.
        State().collisionQueryBudget = RoundUpParticles(budget, 4);
        std::vector<float> deltaTimes(RoundUpParticles(Particles().Count(), 4), dt);
        Module().Update(data, Particles(), 0, Particles().Count(), deltaTimes.data());
    }

    // One trigger step of every particle against `colliders` stand-in 2D colliders.
    void TriggerStep(int colliders, float dt = 0.02f)
    {
        ParticleSystemUpdateData data(m_System, &m_System->GetSettings(), &State(), dt, 0);
        // The object's own transform fills each slot. What counts as inside is decided by the
        // floor service, so the slots only have to be filled and counted.
        for (int i = 0; i < colliders; ++i)
            data.triggerColliders[i] = m_Object->QueryTransform();
        data.triggerColliderCount2D = static_cast<uint8_t>(colliders);
        std::vector<float> deltaTimes(RoundUpParticles(Particles().Count(), 4), dt);
        m_System->GetModules().triggerModule.Update(data, Particles(), 0, Particles().Count(), deltaTimes.data());
    }
    std::vector<uint32_t> List(ParticleTriggerEventType type)
    {
        const auto& list = Particles().triggerEvents[static_cast<int>(type)];
        return std::vector<uint32_t>(list.begin(), list.end());
    }

    // Returns which particles were queried since the last call and forgets them, so that each step
    // can be checked alone. The set drops repeats; a test that cares about the number of lanes
    // reads it before calling this.
    std::set<int32_t> QueriedAndClear()
    {
        std::set<int32_t> indices;
        for (const FloorPhysics2D::Lane& lane : m_Physics.lanes)
            indices.insert(lane.index);
        m_Physics.lanes.clear();
        return indices;
    }

    FloorPhysics2D m_Physics;
    IPhysics2D* m_Previous = nullptr;
};

// The indices from `from` up to but not including `to`.
std::set<int32_t> Range(int32_t from, int32_t to)
{
    std::set<int32_t> range;
    for (int32_t i = from; i < to; ++i)
        range.insert(i);
    return range;
}
} // namespace CollisionWorldTests

using namespace CollisionWorldTests;

TEST_F(CollisionWorld, AFallingParticleBouncesOffTheFloorWithTheHitsNormalAndPoint)
{
    // The position is where the step has already taken the particle: 5 * 0.02 = 0.1 of movement,
    // so it came from 0.55. With radius 0.5 the centre should have stopped at 0.5. It went 0.05
    // too far and is put 0.05 above that, at 0.55.
    const size_t i = Add(Vector3f(1.0f, 0.45f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
    Step();
    EXPECT_NEAR(Position(i).y, 0.55f, 1e-5f) << "pushed back above the surface by its overshoot";
    EXPECT_NEAR(Velocity(i).y, 5.0f, 1e-5f);
    EXPECT_NEAR(Velocity(i).x, 0.0f, 1e-6f);
    ASSERT_EQ(m_Physics.lanes.size(), 1u);
    EXPECT_NEAR(m_Physics.lanes[0].start.y, 0.55f, 1e-5f) << "the step's real movement, from its start";
    EXPECT_NEAR(m_Physics.lanes[0].end.y, 0.45f, 1e-6f);
    EXPECT_EQ(m_Physics.lastSettings.m_MaxCandidates, 256);
    EXPECT_TRUE(m_Physics.lastSettings.m_CollideWithDynamic) << "high quality meets moving colliders";
}

TEST_F(CollisionWorld, HighQualityQueriesEveryParticleEachStepAndMakesNoCache)
{
    // At height 10 no particle reaches the floor, so the test counts queries without any response
    // changing the particles.
    for (int i = 0; i < 1000; ++i)
        Add(Vector3f(static_cast<float>(i), 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    for (int step = 0; step < 2; ++step)
    {
        // The budget of zero shows that high quality does not look at it.
        Step(0);
        EXPECT_EQ(m_Physics.lanes.size(), 1000u);
        EXPECT_EQ(QueriedAndClear(), Range(0, 1000));
    }
    EXPECT_EQ(m_Physics.calls, 2) << "one call for all blocks of equal steps";
    EXPECT_EQ(Module().GetResultCache(), nullptr);
}

TEST_F(CollisionWorld, MediumQualityWalksAWindowOfTheBudgetThroughTheParticles)
{
    Module().quality = static_cast<int32_t>(ParticleCollisionQuality::Medium);
    for (int i = 0; i < 1000; ++i)
        Add(Vector3f(static_cast<float>(i), 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    std::set<int32_t> covered;
    for (int frame = 0; frame < 10; ++frame)
    {
        // The window's start is carried over from step to step. Frame 3, for example, queries
        // particles 300 to 399, and after ten frames of 100 the thousand have each been queried
        // once.
        Step(100);
        const std::set<int32_t> queried = QueriedAndClear();
        EXPECT_EQ(queried, Range(frame * 100, frame * 100 + 100)) << "frame " << frame;
        covered.insert(queried.begin(), queried.end());
    }
    EXPECT_EQ(covered.size(), 1000u);
    Step(100);
    EXPECT_EQ(QueriedAndClear(), Range(0, 100)) << "past the end the window starts again";
    ASSERT_NE(Module().GetResultCache(), nullptr);
    EXPECT_FALSE(m_Physics.lastSettings.m_CollideWithDynamic) << "cached results cannot follow moving colliders";
}

TEST_F(CollisionWorld, CachedSegmentsHaveAFixedLengthAndAStillParticleAZeroLengthOne)
{
    Module().quality = static_cast<int32_t>(ParticleCollisionQuality::Medium);
    // Four voxels of 0.25 make a segment of 1, while the particle really moves only 3 * 0.02 =
    // 0.06 in the step. The longer segment lets the result serve other particles of the cell.
    Module().voxelSize = 0.25f;
    Add(Vector3f(0.0f, 10.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f));
    Add(Vector3f(2.0f, 10.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // A budget of 8 covers both particles, so both are queried rather than looked up.
    Step(8);
    ASSERT_EQ(m_Physics.lanes.size(), 2u);
    EXPECT_NEAR(Magnitude(m_Physics.lanes[0].end - m_Physics.lanes[0].start), 1.0f, 1e-5f) << "four voxels long";
    EXPECT_EQ(m_Physics.lanes[1].end, m_Physics.lanes[1].start);
    EXPECT_EQ(CollisionResultCache::DirectionClass(Vector3f(0.0f, 0.0f, 0.0f)), 1) << "the still particle's key";
}

TEST_F(CollisionWorld, CachedHitsActOnlyOnParticlesCrossingTheirSurface)
{
    Module().quality = static_cast<int32_t>(ParticleCollisionQuality::Medium);
    // The budget of 4 makes the first four particles the window. The two added after them can only
    // be answered from the cache, and they are placed close to this one in x and z to share its
    // entry.
    const size_t queried = Add(Vector3f(0.1f, 0.45f, 0.1f), Vector3f(0.0f, -5.0f, 0.0f));
    for (int i = 0; i < 3; ++i)
        Add(Vector3f(50.0f + i, 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)); // the rest of the window
    const size_t above = Add(Vector3f(0.2f, 1.5f, 0.2f), Vector3f(0.0f, -5.0f, 0.0f));
    const size_t crossing = Add(Vector3f(0.3f, 0.48f, 0.3f), Vector3f(0.0f, -5.0f, 0.0f));
    // The query and the lookups happen in one step: the window's result is stored before the
    // remaining particles are looked up, otherwise the crossing one would fall on untouched.
    Step(4);
    EXPECT_EQ(QueriedAndClear(), Range(0, 4));
    EXPECT_GT(Velocity(queried).y, 0.0f);
    EXPECT_EQ(Position(above), Vector3f(0.2f, 1.5f, 0.2f)) << "its cell's hit, but it does not reach the floor";
    EXPECT_EQ(Velocity(above), Vector3f(0.0f, -5.0f, 0.0f));
    EXPECT_GT(Velocity(crossing).y, 0.0f) << "bounced from the cache, not queried";
    // The cached surface is applied to the particle's own position: the centre is 0.02 below the
    // contact height of 0.5 and is put 0.02 above it.
    EXPECT_NEAR(Position(crossing).y, 0.52f, 1e-5f);
}

TEST_F(CollisionWorld, LocalSpaceHitsInSimulationSpaceAndCachesUnderWorldKeys)
{
    Module().quality = static_cast<int32_t>(ParticleCollisionQuality::Medium);
    m_System->EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::Local);
    m_Object->QueryTransform()->SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
    m_System->UpdateTransform();
    // With the system at height 10, the local -9.55 is 0.45 in the world, the same fall as in the
    // first test. The world start of 0.55 and the local result of -9.45 are the same height in the
    // two spaces.
    const size_t i = Add(Vector3f(0.1f, -9.55f, 0.1f), Vector3f(0.0f, -5.0f, 0.0f));
    Step(4);
    ASSERT_EQ(m_Physics.lanes.size(), 1u);
    EXPECT_NEAR(m_Physics.lanes[0].start.y, 0.55f, 1e-4f) << "queried in world space";
    EXPECT_NEAR(Position(i).y, -9.45f, 1e-4f) << "answered in the simulation space";
    EXPECT_GT(Velocity(i).y, 0.0f);
    Vector3f normal, point;
    int32_t first = 0, second = 0;
    // The key is made from the world-space start and direction, but the stored point is local:
    // -9.5 is the contact height 0.5 less the system's 10. A reader of the cache must not mix the
    // two.
    ASSERT_TRUE(Module().GetResultCache()->Lookup(m_Physics.lanes[0].start, Vector3f(0.0f, -1.0f, 0.0f),
                                                  Module().voxelSize, normal, point, first, second));
    EXPECT_NEAR(point.y, -9.5f, 1e-4f);
    EXPECT_EQ(first, kFloorID);
    EXPECT_EQ(second, kBodyID);
}

TEST_F(CollisionWorld, PushesWaitInTheStateAndReachThe2DWorldOnTheMainThread)
{
    Module().colliderForce = 10.0f;
    // Without the angle factor the push has the full force of 10, so the expected value depends on
    // the direction of motion alone.
    Module().multiplyColliderForceByCollisionAngle = false;
    Add(Vector3f(1.0f, 0.45f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
    Step();
    ASSERT_EQ(State().pendingColliderForces.size(), 1u) << "recorded by the query, not applied from it";
    EXPECT_TRUE(m_Physics.applied.empty());
    EXPECT_EQ(m_Physics.lastSettings.m_ColliderForce, 10.0f);
    EXPECT_FALSE(m_Physics.lastSettings.m_MultiplyByAngle);
    // The step only queues the push. This call passes it to the physics service and empties the
    // queue, so it is not applied a second time.
    m_System->ApplyPendingColliderForces();
    ASSERT_EQ(m_Physics.applied.size(), 1u);
    EXPECT_NEAR(m_Physics.applied[0].force.y, -10.0f, 1e-5f) << "along the motion";
    EXPECT_TRUE(State().pendingColliderForces.empty());
}

TEST_F(CollisionWorld, A3DWorldWithoutItsServiceFindsNothingAndWarnsOnce)
{
    // A registration that leaves the 3D module out.
    IRaycast* const published = GetPhysXRaycast();
    SetPhysXRaycast(nullptr);
    Module().collisionMode = static_cast<int32_t>(ParticleCollisionMode::Collision3D);
    // Whether the warning has been given is remembered outside this test's objects, so it is reset
    // here; otherwise an earlier warning could leave the log empty.
    CollisionModule::ResetMissingWorldWarning();
    const LogSinkFunction previous = GetLogSink();
    s_Logged.clear();
    SetLogSink([](const LogEntry& entry) { s_Logged.emplace_back(entry.message); });
    const size_t i = Add(Vector3f(1.0f, 0.45f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
    Step();
    // The second step would log again if the warning were not limited to one.
    Step();
    // The sink and the 3D service are restored before the first check, because a failing ASSERT
    // leaves the test at once and would leave both changed for later tests.
    SetLogSink(previous);
    SetPhysXRaycast(published);
    ASSERT_EQ(s_Logged.size(), 1u);
    EXPECT_NE(s_Logged[0].find("3D world"), std::string::npos);
    EXPECT_EQ(Position(i), Vector3f(1.0f, 0.45f, 0.0f));
    EXPECT_EQ(Velocity(i), Vector3f(0.0f, -5.0f, 0.0f));
    // The 2D service is present but is not used in place of the missing 3D one.
    EXPECT_EQ(m_Physics.calls, 0);
}

TEST_F(CollisionWorld, TriggerActionsKillAndListParticlesInsideOutsideEnteringAndLeaving)
{
    using Action = TriggerAction;
    using Event = ParticleTriggerEventType;
    struct Case
    {
        const char* name;
        Action inside, outside, enter, exit;
        int colliders;
        bool wasInside; // particle 0's inside bit before the step (when the bits exist)
        std::vector<float> ages;    // of particles 0 (inside), 1 (outside) and 2 (inside) after the step
        // In the order Inside, Outside, Enter, Exit; each holds particle indices.
        std::vector<uint32_t> lists[4];
        // How many colliders the service was asked to test. It is 0 when no action needs an answer
        // and when there are no colliders.
        int tested;
    };
    // Particles 0 and 2 are below the floor, particle 1 above it. Entering means inside now
    // without the bit from before: with particle 0's bit set only 2 enters, with it clear both do.
    // With no colliders nobody is inside, so particle 0 with its bit set counts as leaving, while
    // particle 2 without one does not. A trigger kill sets the age to exactly 100.
    const Case cases[] = {
        {"all ignore tests nothing", Action::Ignore, Action::Ignore, Action::Ignore, Action::Ignore, 1, false,
         {50, 50, 50}, {}, 0},
        {"the default kills touching particles", Action::Kill, Action::Ignore, Action::Ignore, Action::Ignore, 1,
         false, {100, 50, 100}, {}, 1},
        {"enter kill kills particles born inside", Action::Ignore, Action::Ignore, Action::Kill, Action::Ignore, 1,
         false, {100, 50, 100}, {}, 1},
        {"two references test twice", Action::Ignore, Action::Callback, Action::Ignore, Action::Ignore, 2, false,
         {50, 50, 50}, {{}, {1}, {}, {}}, 2},
        {"inside callback lists", Action::Callback, Action::Kill, Action::Ignore, Action::Ignore, 1, false,
         {50, 100, 50}, {{0, 2}, {}, {}, {}}, 1},
        {"enter callback with inside kill lists and kills", Action::Kill, Action::Ignore, Action::Callback,
         Action::Ignore, 1, true, {100, 50, 100}, {{}, {}, {2}, {}}, 1},
        {"exit callback without shapes lists who was inside", Action::Ignore, Action::Ignore, Action::Ignore,
         Action::Callback, 0, true, {50, 50, 50}, {{}, {}, {}, {0}}, 0},
        {"exit kill without shapes", Action::Ignore, Action::Ignore, Action::Ignore, Action::Kill, 0, true,
         {100, 50, 50}, {}, 0},
    };
    TriggerModule& trigger = m_System->GetModules().triggerModule;
    trigger.SetEnabled(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptying the buffer first gives the three new particles the indices 0, 1 and 2 in each
        // case.
        Particles().Resize(0);
        for (auto& list : Particles().triggerEvents)
            list.clear();
        // An old index that the step has to remove. No expected list contains 9, not even in the
        // case where all the actions are ignored.
        Particles().triggerEvents[static_cast<int>(Event::Inside)].push_back(9); // from an earlier step
        Add(Vector3f(0.0f, -1.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        Add(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        Add(Vector3f(0.0f, -2.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        trigger.inside = static_cast<int32_t>(c.inside);
        trigger.outside = static_cast<int32_t>(c.outside);
        trigger.enter = static_cast<int32_t>(c.enter);
        trigger.exit = static_cast<int32_t>(c.exit);
        // The bits have to exist before particle 0's can be set. Starting a case with them also
        // shows that they do no harm when no action uses them.
        Particles().SetTriggerInside(true);
        Particles().triggerInside.Set(0, c.wasInside);
        // The service adds up its count over the cases, so it starts again here.
        m_Physics.testedColliders = 0;
        TriggerStep(c.colliders);
        EXPECT_EQ(m_Physics.testedColliders, c.tested);
        EXPECT_EQ((std::vector<float>{Particles().age[0], Particles().age[1], Particles().age[2]}), c.ages);
        for (int list = 0; list < 4; ++list)
            EXPECT_EQ(List(static_cast<Event>(list)), c.lists[list]) << "list " << list;
    }
}

TEST_F(CollisionWorld, TriggerInsideBitsExistOnlyWhileAnEnterOrExitActionNeedsThem)
{
    TriggerModule& trigger = m_System->GetModules().triggerModule;
    trigger.SetEnabled(true);
    trigger.inside = static_cast<int32_t>(TriggerAction::Ignore);
    trigger.enter = static_cast<int32_t>(TriggerAction::Callback);
    // The speed would carry the particle 100 * 0.02 = 2 down in a step, yet the first step reports
    // it outside: the trigger test goes by the present position.
    const size_t i = Add(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, -100.0f, 0.0f));
    TriggerStep(1);
    ASSERT_TRUE(Particles().triggerInside.IsAllocated());
    EXPECT_FALSE(Particles().triggerInside.Get(i));
    // Moved by hand, because the trigger step does not move particles. Its bit is still clear, so
    // the next step sees an entry.
    Particles().position[1][i] = -1.0f;
    TriggerStep(1);
    EXPECT_EQ(List(ParticleTriggerEventType::Enter), (std::vector<uint32_t>{0}));
    EXPECT_TRUE(Particles().triggerInside.Get(i));
    // The particle is still inside and its bit is now set, so no second entry is added. The first
    // stays in the list: a step does not empty the Enter list as it does the Inside one.
    TriggerStep(1);
    EXPECT_EQ(List(ParticleTriggerEventType::Enter), (std::vector<uint32_t>{0})) << "entered once, kept to the message";
    trigger.enter = static_cast<int32_t>(TriggerAction::Ignore);
    // The kill outside gives the step an action to carry out, so the bits are released because
    // enter and exit no longer need them, not because the module is idle.
    trigger.outside = static_cast<int32_t>(TriggerAction::Kill);
    TriggerStep(1);
    EXPECT_FALSE(Particles().triggerInside.IsAllocated());
}

TEST_F(CollisionWorld, TriggerSettingsAreClampedWhenRead)
{
    TriggerModule written(kMemParticles);
    // Actions beyond the range go to the nearest end: 5 to Callback, -2 to Ignore. The radius
    // scale gets the same minimum of 0.0001 as in the collision module.
    written.inside = 5;
    written.exit = -2;
    written.radiusScale = 0.0f;
    // The slots before this one are empty, so the check also shows that a reference keeps its
    // place.
    written.collisionShapes[3] = m_Object->QueryTransform();
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    TriggerModule read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_EQ(read.inside, static_cast<int32_t>(TriggerAction::Callback));
    EXPECT_EQ(read.exit, static_cast<int32_t>(TriggerAction::Ignore));
    EXPECT_EQ(read.radiusScale, 0.0001f);
    EXPECT_EQ(read.collisionShapes[3].GetInstanceID(), m_Object->QueryTransform()->GetInstanceID());
}

TEST_F(CollisionWorld, TheTriggerMessageCapsAgesAndEmptiesTheLists)
{
    m_System->GetModules().triggerModule.SetEnabled(true);
    const size_t i = Add(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Particles().age[i] = 250.0f; // as a script in the callback might leave it
    // A waiting entry, so that the message has a list to empty.
    Particles().triggerEvents[static_cast<int>(ParticleTriggerEventType::Exit)].push_back(0);
    m_System->ProcessCollisionAndTriggerMessages();
    // The cap is the next float above 100: the particle still counts as past its lifetime, but no
    // longer by an arbitrary amount.
    EXPECT_EQ(Particles().age[i], std::bit_cast<float>(0x42C80001u));
    for (const auto& list : Particles().triggerEvents)
        EXPECT_TRUE(list.empty());
}
