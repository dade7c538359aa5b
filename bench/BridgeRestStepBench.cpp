// The game's physics layer stepping a 200-link bridge at rest (BridgeStepScene: 401 bodies, type 2 links,
// a pillar joint every four links, settled for 300 steps through the game's stepper): the world owner's
// step alone (FarseerWorld.Step: the layer's world step, its trigger exits and the pose write-back)
// against a raw b2World made from the same scene: every body and fixture of the layer's world created
// again by plain Box2D calls with what the layer gave them (type, pose, velocities, damping, gravity scale,
// sleep flags, mass; shapes, material, filter) and the layer's step settings, stepped with the same
// iterations. Goal: the subject within 1.3x of the peer.
//
// Without the bridge controller the bridge keeps its last velocities, so each round of kRoundSteps steps
// starts from the settled state (both worlds restored to it, outside the timing): every round is the same
// work on both sides, and both worlds end each round with bit-identical bodies (checked).
// `--check-goals` times the two interleaved and exits 1 on a miss; `--count-steps N` runs N rounds of
// each side for callgrind or perf (SubjectRound / PeerRound); `--report-worlds` prints both worlds.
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

// Back to the state: put to sleep first, which also starts the body's sleep time again.
void Restore(b2World& world, const std::vector<BodyState>& states)
{
    size_t index = 0;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext(), ++index)
    {
        const BodyState& state = states[index];
        body->SetAwake(false);
        if (state.awake)
            body->SetAwake(true);
        if (body->GetPosition() != state.position || body->GetAngle() != state.angle)
            body->SetTransform(state.position, state.angle);
        body->SetLinearVelocity(state.velocity);
        body->SetAngularVelocity(state.angularVelocity);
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

// The same world by plain Box2D calls: bodies in the same order (Box2D steps them in list order, and
// its list runs newest first, so they are made from the last to the first), each with the layer's
// definition and fixtures, then its mass where the layer set one.
std::unique_ptr<b2World> RawCopy(b2World& from)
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

    void Create()
    {
        GameBridge::Create();
        for (int i = 0; i < kSettleSteps; ++i)
            stepper->Step();
        subjectWorld = owner->get_World()->GetNative();
        CheckResult(subjectWorld->GetJointCount() == 0, "the bridge's world holds joints the raw copy would not make");
        settled = Snapshot(*subjectWorld);
        peerWorld = RawCopy(*subjectWorld);
        RestoreBoth();
    }

    void RestoreBoth()
    {
        Restore(*subjectWorld, settled);
        Restore(*peerWorld, settled);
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

// One round from the settled state, its restore not timed.
__attribute__((noinline)) void SubjectRound(Scene& scene)
{
    scene.RestoreBoth();
    for (int i = 0; i < kRoundSteps; ++i)
        SubjectStep(scene);
}

__attribute__((noinline)) void PeerRound(Scene& scene)
{
    scene.RestoreBoth();
    for (int i = 0; i < kRoundSteps; ++i)
        PeerStep(scene);
}

// Both worlds run one round each from the settled state and must agree to the bit; the bridge is the
// settled one: 401 bodies (251 kinematic, 150 dynamic) and its dynamic joints awake.
void CheckSameRound(Scene& scene)
{
    scene.RestoreBoth();
    for (int i = 0; i < kRoundSteps; ++i)
    {
        SubjectStep(scene);
        PeerStep(scene);
    }
    CheckResult(SameBodies(*scene.subjectWorld, *scene.peerWorld), "the raw copy's bodies moved otherwise");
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
}

void TimeRounds(benchmark::State& state, Scene& scene, void (*step)(Scene&))
{
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.RestoreBoth();
        state.ResumeTiming();
        for (int i = 0; i < kRoundSteps; ++i)
            step(scene);
    }
    state.counters["steps"] = kRoundSteps;
}

void BM_WorldOwnerStepBridgeAtRest(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, SubjectStep);
    CheckSameRound(scene);
}

void BM_RawBox2DStepBridgeAtRest(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, PeerStep);
    CheckSameRound(scene);
}

BENCHMARK(BM_WorldOwnerStepBridgeAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBox2DStepBridgeAtRest)->Unit(benchmark::kMicrosecond);

// The goal as an exit status: 0 when the subject's step takes at most 1.3x the peer's, kGoalMissedStatus
// otherwise. The two by turns over 7 pairs, each turn 9 timed rounds (the median a step).
int CheckGoals()
{
    Scene& scene = GetScene();
    CheckSameRound(scene);
    const auto round = [&](void (*step)(Scene&))
    {
        return [&scene, step]
        {
            scene.RestoreBoth();
            return MedianMicroseconds([&] { step(scene); }, kRoundSteps, [&] { scene.RestoreBoth(); });
        };
    };
    const bool met = MeetsPairGoals(
        {{"bridge at rest: the layer's step / raw Box2D", 1.3, round(SubjectStep), round(PeerStep)}}, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace BridgeRestStepBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return BridgeRestStepBench::CheckGoals();
    if (RunCountedSteps(argc, argv, [] { BridgeRestStepBench::SubjectRound(BridgeRestStepBench::GetScene()); },
                        [] { BridgeRestStepBench::PeerRound(BridgeRestStepBench::GetScene()); }))
        return 0;
    if (argc == 2 && std::strcmp(argv[1], "--report-worlds") == 0)
    {
        BridgeRestStepBench::Scene& scene = BridgeRestStepBench::GetScene();
        ReportWorld("subject", *scene.subjectWorld);
        ReportWorld("peer", *scene.peerWorld);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
