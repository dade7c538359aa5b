// The game's physics layer stepping a 200-link bridge at rest (BridgeStepScene: 401 bodies, type 2 links,
// a pillar joint every four links, settled for 300 steps through the game's stepper): the world owner's
// step alone (FarseerWorld.Step: the layer's world step, its trigger exits and the pose write-back)
// against a plain b2World holding the same bodies and fixtures, made by Box2D's own calls from what the
// layer gave them (type, pose, velocities, damping, gravity scale, sleep flags, mass; shapes, material,
// filter) in the layer's order, with the layer's step settings and nothing else: no listener, no user
// data, no write-back. Goal: the subject within 1.3x of the peer.
//
// Bodies asleep cost the layer nothing at a step: with the first half of the bridge asleep, the layer's
// time beyond Box2D's (the subject's step less the plain world's, in the same state) is at most the awake
// half's share of it with the whole bridge awake (half the whole bridge's), within 1.1x: the layer's own
// work a step that no body causes (its clock readings, its empty lists) counts whole on the first side
// and half on the second. A layer that visited every body would stand near 2x.
//
// Without the bridge controller the bridge keeps its last velocities, so each round of kRoundSteps steps
// starts from its state (both worlds restored to it, outside the timing; the layer told of each restored
// body as its own calls would): every round is the same work on both sides, and both worlds end each
// round with bit-identical bodies (checked). `--check-goals` times the pairs interleaved and exits 1 on a
// miss; `--count-steps N` runs N rounds of each side, at rest, half asleep and all awake, for callgrind
// (SubjectRound / PeerRound, HalfAsleepSubjectRound...); `--report-worlds` prints both worlds.
#include "StandIns/GamePhysics2D/World.h"
#include "bench/BridgeStepScene.h"
#include "bench/CheckResult.h"
#include "bench/CountedSteps.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"
#include "bench/WorldReport.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace BridgeRestStepBench
{
using namespace BridgeStepPeer;
constexpr int kRoundSteps = 10; // under Box2D's time to sleep (0.5 s): the round keeps the settled bodies awake
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kBridgeMiddle = 2.0f * kLinkLength * kLinkCount * 0.5f; // world x between the two halves

// One body's motion state, as a round starts from it.
struct BodyState
{
    b2Vec2 position;
    float angle;
    b2Vec2 velocity;
    float angularVelocity;
    bool awake;
};

std::vector<BodyState> Snapshot(b2World& world)
{
    std::vector<BodyState> states;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        states.push_back(BodyState{body->GetPosition(), body->GetAngle(), body->GetLinearVelocity(),
                                   body->GetAngularVelocity(), body->IsAwake()});
    return states;
}

// The settled state with every body awake, or with the bodies of the first half asleep (still, as Box2D
// leaves a body it puts to sleep).
std::vector<BodyState> AllAwake(std::vector<BodyState> states)
{
    for (BodyState& state : states)
        state.awake = true;
    return states;
}

std::vector<BodyState> FirstHalfAsleep(std::vector<BodyState> states)
{
    for (BodyState& state : states)
        if (state.position.x < kBridgeMiddle)
            state = BodyState{state.position, state.angle, b2Vec2(0.0f, 0.0f), 0.0f, false};
        else
            state.awake = true;
    return states;
}

// Back to the state: put to sleep first, which also starts the body's sleep time again. An asleep body
// keeps no velocity (setting one would wake it). Each body moved or woken is passed to changed.
template <class Changed> void Restore(b2World& world, const std::vector<BodyState>& states, Changed changed)
{
    size_t index = 0;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext(), ++index)
    {
        const BodyState& state = states[index];
        body->SetAwake(false);
        const bool moved = body->GetPosition() != state.position || body->GetAngle() != state.angle;
        if (moved)
            body->SetTransform(state.position, state.angle);
        if (state.awake)
        {
            body->SetAwake(true);
            body->SetLinearVelocity(state.velocity);
            body->SetAngularVelocity(state.angularVelocity);
        }
        if (moved || state.awake)
            changed(body);
    }
}

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Whether both worlds hold the same bodies in the same order, placed and moving to the bit.
bool SameBodies(b2World& a, b2World& b)
{
    b2Body* x = a.GetBodyList();
    b2Body* y = b.GetBodyList();
    for (; x != nullptr && y != nullptr; x = x->GetNext(), y = y->GetNext())
        if (x->GetType() != y->GetType() || x->IsAwake() != y->IsAwake() ||
            !SameBits(x->GetPosition().x, y->GetPosition().x) || !SameBits(x->GetPosition().y, y->GetPosition().y) ||
            !SameBits(x->GetAngle(), y->GetAngle()) ||
            !SameBits(x->GetLinearVelocity().x, y->GetLinearVelocity().x) ||
            !SameBits(x->GetLinearVelocity().y, y->GetLinearVelocity().y))
            return false;
    return x == nullptr && y == nullptr;
}

bool SameBits(const b2MassData& a, const b2MassData& b)
{
    return SameBits(a.mass, b.mass) && SameBits(a.I, b.I) && SameBits(a.center.x, b.center.x) &&
           SameBits(a.center.y, b.center.y);
}

// The plain world: every body of the layer's world made again by Box2D's calls, in the same order (Box2D
// steps them in list order, and its list runs newest first, so they are made from the last to the first),
// each with the layer's definition and fixtures, then its mass where the layer set one.
std::unique_ptr<b2World> PlainWorld(b2World& from)
{
    auto world = std::make_unique<b2World>(from.GetGravity());
    world->SetContinuousPhysics(from.GetContinuousPhysics());
    world->SetWarmStarting(from.GetWarmStarting());
    world->SetAllowSleeping(from.GetAllowSleeping());
    world->SetSubStepping(from.GetSubStepping());
    std::vector<b2Body*> bodies;
    for (b2Body* body = from.GetBodyList(); body != nullptr; body = body->GetNext())
        bodies.push_back(body);
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it)
    {
        b2Body& source = **it;
        b2BodyDef def;
        def.type = source.GetType();
        def.position = source.GetPosition();
        def.angle = source.GetAngle();
        def.linearVelocity = source.GetLinearVelocity();
        def.angularVelocity = source.GetAngularVelocity();
        def.linearDamping = source.GetLinearDamping();
        def.angularDamping = source.GetAngularDamping();
        def.allowSleep = source.IsSleepingAllowed();
        def.awake = source.IsAwake();
        def.fixedRotation = source.IsFixedRotation();
        def.bullet = source.IsBullet();
        def.enabled = source.IsEnabled();
        def.gravityScale = source.GetGravityScale();
        b2Body* body = world->CreateBody(&def);
        std::vector<b2Fixture*> fixtures;
        for (b2Fixture* fixture = source.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            fixtures.push_back(fixture);
        for (auto f = fixtures.rbegin(); f != fixtures.rend(); ++f)
        {
            b2FixtureDef fixture;
            fixture.shape = (*f)->GetShape();
            fixture.friction = (*f)->GetFriction();
            fixture.restitution = (*f)->GetRestitution();
            fixture.restitutionThreshold = (*f)->GetRestitutionThreshold();
            fixture.density = (*f)->GetDensity();
            fixture.isSensor = (*f)->IsSensor();
            fixture.filter = (*f)->GetFilterData();
            body->CreateFixture(&fixture);
        }
        b2MassData wanted;
        b2MassData made;
        source.GetMassData(&wanted);
        body->GetMassData(&made);
        if (!SameBits(wanted, made))
            body->SetMassData(&wanted);
    }
    return world;
}

struct Scene : BridgeStepScene::GameBridge
{
    b2World* subjectWorld = nullptr;
    std::unique_ptr<b2World> peerWorld;
    std::vector<BodyState> settled;
    std::vector<BodyState> allAwake;
    std::vector<BodyState> halfAsleep;

    void Create()
    {
        GameBridge::Create();
        for (int i = 0; i < kSettleSteps; ++i)
            stepper->Step();
        subjectWorld = owner->get_World()->GetNative();
        CheckResult(subjectWorld->GetJointCount() == 0, "the bridge's world holds joints the plain world would not make");
        settled = Snapshot(*subjectWorld);
        allAwake = AllAwake(settled);
        halfAsleep = FirstHalfAsleep(settled);
        peerWorld = PlainWorld(*subjectWorld);
        RestoreBoth(settled);
    }

    // Both worlds to the state; the layer learns of each body moved or woken, as its own calls would tell it.
    void RestoreBoth(const std::vector<BodyState>& state)
    {
        GamePhysics::World& layer = *owner->get_World();
        Restore(*subjectWorld, state, [&layer](b2Body* body) { layer.NoteMayMove(body); });
        Restore(*peerWorld, state, [](b2Body*) {});
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

__attribute__((noinline)) void SubjectStep(Scene& scene)
{
    scene.owner->Step(kStep);
}

__attribute__((noinline)) void PeerStep(Scene& scene)
{
    scene.peerWorld->Step(kStep, kVelocityIterations, kPositionIterations);
}

// One round from a state, its restore not timed; the steps of each state in functions of their own, so
// that callgrind counts each apart.
template <const std::vector<BodyState> Scene::*State> void Round(Scene& scene, void (*step)(Scene&))
{
    scene.RestoreBoth(scene.*State);
    for (int i = 0; i < kRoundSteps; ++i)
        step(scene);
}

__attribute__((noinline)) void SubjectRound(Scene& scene)
{
    Round<&Scene::settled>(scene, SubjectStep);
}

__attribute__((noinline)) void PeerRound(Scene& scene)
{
    Round<&Scene::settled>(scene, PeerStep);
}

__attribute__((noinline)) void HalfAsleepSubjectStep(Scene& scene)
{
    SubjectStep(scene);
}

__attribute__((noinline)) void HalfAsleepPeerStep(Scene& scene)
{
    PeerStep(scene);
}

__attribute__((noinline)) void AwakeSubjectStep(Scene& scene)
{
    SubjectStep(scene);
}

__attribute__((noinline)) void AwakePeerStep(Scene& scene)
{
    PeerStep(scene);
}

__attribute__((noinline)) void HalfAsleepSubjectRound(Scene& scene)
{
    Round<&Scene::halfAsleep>(scene, HalfAsleepSubjectStep);
}

__attribute__((noinline)) void HalfAsleepPeerRound(Scene& scene)
{
    Round<&Scene::halfAsleep>(scene, HalfAsleepPeerStep);
}

__attribute__((noinline)) void AwakeSubjectRound(Scene& scene)
{
    Round<&Scene::allAwake>(scene, AwakeSubjectStep);
}

__attribute__((noinline)) void AwakePeerRound(Scene& scene)
{
    Round<&Scene::allAwake>(scene, AwakePeerStep);
}

// Both worlds run one round each from the state and must agree to the bit.
void CheckSameRound(Scene& scene, const std::vector<BodyState>& state)
{
    scene.RestoreBoth(state);
    for (int i = 0; i < kRoundSteps; ++i)
    {
        SubjectStep(scene);
        PeerStep(scene);
    }
    CheckResult(SameBodies(*scene.subjectWorld, *scene.peerWorld), "the plain world's bodies moved otherwise");
}

// The settled bridge: 401 bodies (251 kinematic, 150 dynamic) and its dynamic joints awake; half asleep,
// the first half stays asleep through a round and the layer writes back none of it.
void CheckRounds(Scene& scene)
{
    CheckSameRound(scene, scene.settled);
    int kinematic = 0;
    int dynamic = 0;
    int awakeDynamic = 0;
    for (b2Body* body = scene.peerWorld->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        kinematic += body->GetType() == b2_kinematicBody ? 1 : 0;
        dynamic += body->GetType() == b2_dynamicBody ? 1 : 0;
        awakeDynamic += body->GetType() == b2_dynamicBody && body->IsAwake() ? 1 : 0;
    }
    CheckResult(kinematic == kJointCount / kAnchorSpacing + 1 + kLinkCount &&
                    dynamic == kJointCount - kJointCount / kAnchorSpacing - 1,
                "the bridge's world is not 251 kinematic and 150 dynamic bodies");
    CheckResult(awakeDynamic > 0, "the settled bridge's joints are all asleep");
    CheckSameRound(scene, scene.allAwake);
    CheckSameRound(scene, scene.halfAsleep);
    int asleepInFirstHalf = 0;
    int firstHalf = 0;
    for (b2Body* body = scene.subjectWorld->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetPosition().x < kBridgeMiddle)
        {
            ++firstHalf;
            asleepInFirstHalf += body->IsAwake() ? 0 : 1;
        }
    CheckResult(firstHalf > 0 && asleepInFirstHalf == firstHalf, "the first half of the bridge woke up");
    CheckResult(scene.owner->get_World()->BodiesVisitedLastStep() <= 401 - firstHalf,
                "the layer looked at bodies asleep");
}

void TimeRounds(benchmark::State& state, Scene& scene, const std::vector<BodyState>& start, void (*step)(Scene&))
{
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.RestoreBoth(start);
        state.ResumeTiming();
        for (int i = 0; i < kRoundSteps; ++i)
            step(scene);
    }
    state.counters["steps"] = kRoundSteps;
}

void BM_WorldOwnerStepBridgeAtRest(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, scene.settled, SubjectStep);
    CheckRounds(scene);
}

void BM_PlainBox2DStepBridgeAtRest(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, scene.settled, PeerStep);
    CheckRounds(scene);
}

void BM_WorldOwnerStepBridgeHalfAsleep(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, scene.halfAsleep, SubjectStep);
}

void BM_PlainBox2DStepBridgeHalfAsleep(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, scene.halfAsleep, PeerStep);
}

void BM_WorldOwnerStepBridgeAwake(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, scene.allAwake, SubjectStep);
}

void BM_PlainBox2DStepBridgeAwake(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, scene.allAwake, PeerStep);
}

BENCHMARK(BM_WorldOwnerStepBridgeAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBox2DStepBridgeAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldOwnerStepBridgeHalfAsleep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBox2DStepBridgeHalfAsleep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldOwnerStepBridgeAwake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBox2DStepBridgeAwake)->Unit(benchmark::kMicrosecond);

// The median microseconds of one step from the state (9 rounds), each round from the state.
double StepMicroseconds(Scene& scene, const std::vector<BodyState>& state, void (*step)(Scene&))
{
    scene.RestoreBoth(state);
    return MedianMicroseconds([&] { step(scene); }, kRoundSteps, [&] { scene.RestoreBoth(state); });
}

// The goals as an exit status: 0 when the subject's step takes at most 1.3x the plain world's at rest and
// the layer's own time with half the bridge asleep is at most 1.1x the awake half's share of it,
// kGoalMissedStatus otherwise. Each by turns over 7 pairs, each turn 9 timed rounds (the median a step).
int CheckGoals()
{
    Scene& scene = GetScene();
    CheckRounds(scene);
    const auto round = [&](void (*step)(Scene&))
    { return [&scene, step] { return StepMicroseconds(scene, scene.settled, step); }; };
    // The layer's time beyond Box2D's: the subject's step less the plain world's from the same state.
    const auto layerShare = [&](const std::vector<BodyState>& state, double part)
    {
        return [&scene, &state, part]
        { return part * (StepMicroseconds(scene, state, SubjectStep) - StepMicroseconds(scene, state, PeerStep)); };
    };
    const bool met = MeetsPairGoals(
        {{"bridge at rest: the layer's step / plain Box2D", 1.3, round(SubjectStep), round(PeerStep)},
         {"first half asleep: the layer's time beyond Box2D / the awake half's share of it, all awake", 1.1,
          layerShare(scene.halfAsleep, 1.0), layerShare(scene.allAwake, 0.5)}},
        kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace BridgeRestStepBench

int main(int argc, char** argv)
{
    using namespace BridgeRestStepBench;
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return CheckGoals();
    if (RunCountedSteps(
            argc, argv, [] { SubjectRound(GetScene()); }, [] { PeerRound(GetScene()); },
            [] { HalfAsleepSubjectRound(GetScene()); }, [] { HalfAsleepPeerRound(GetScene()); },
            [] { AwakeSubjectRound(GetScene()); }, [] { AwakePeerRound(GetScene()); }))
        return 0;
    if (argc == 2 && std::strcmp(argv[1], "--report-worlds") == 0)
    {
        Scene& scene = GetScene();
        ReportWorld("subject", *scene.subjectWorld);
        ReportWorld("peer", *scene.peerWorld);
        // What the layer's last step of a round looked at and wrote back, by state.
        const auto report = [&scene](const char* name, const std::vector<BodyState>& state)
        {
            scene.RestoreBoth(state);
            for (int i = 0; i < kRoundSteps; ++i)
                SubjectStep(scene);
            std::fprintf(stderr, "%s: the layer looked at %d bodies and wrote back %d\n", name,
                         scene.owner->get_World()->BodiesVisitedLastStep(), scene.owner->get_BodiesWrittenBack());
        };
        report("at rest", scene.settled);
        report("first half asleep", scene.halfAsleep);
        report("all awake", scene.allAwake);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
