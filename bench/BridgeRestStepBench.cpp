// The game's physics layer stepping a 200-link bridge at rest in the level scene of the first bridge run
// (BridgeLevelScene: drivable type 2 links with their decks, a pillar joint every four links, the ground
// blocks, the arrival zone and the vehicle waiting on the near ground, settled for 300 steps through the
// game's stepper): the world owner's step alone (FarseerWorld.Step: the layer's world step with its contact
// callbacks, its trigger exits and the pose write-back) against a plain b2World of the same scene made from
// the level's data by Box2D's calls alone and settled by plain loops (LevelPeer), stepped with the layer's
// step settings and the scene's contact listener (the zone's trigger, the decks' impulses) and nothing
// else: no write-back. Both scenes are then left to themselves past Box2D's time to sleep, so that Box2D
// has put to sleep every body it would (the links and pillars no one moves any more, the waiting vehicle;
// the joints keep their last velocities). Goal: the subject within 1.3x of the peer.
//
// Bodies asleep cost the layer nothing at a step: with the first half of the bridge asleep, the layer's
// time beyond Box2D's (the subject's step less the plain world's, in the same state) is at most the awake
// half's share of it with the whole bridge awake (half the whole bridge's), within 1.1x: the layer's own
// work a step that no body causes (its clock readings, its empty lists) counts whole on the first side
// and half on the second. A layer that visited every body would stand near 2x.
//
// Without the bridge controller the bridge keeps its last velocities, so each round of kRoundSteps steps
// starts from its state (each world restored to its own, outside the timing; the layer told of each
// restored body as its own calls would): every round is the same work on both sides, and both worlds end
// each round alike, body by body (checked: the same types, the same bodies asleep, the same places within
// the settles' spread). `--check-goals` times the pairs interleaved and exits 1 on a miss; `--count-steps N`
// runs N rounds of each side, at rest, half asleep and all awake, for callgrind (SubjectRound / PeerRound,
// HalfAsleepSubjectRound...); `--report-worlds` prints both worlds.
#include "StandIns/GamePhysics2D/World.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "bench/BridgeLevelScene.h"
#include "bench/CheckResult.h"
#include "bench/CountedSteps.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"
#include "bench/WorldReport.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace BridgeRestStepBench
{
using namespace BridgeLevelScene;
constexpr int kRoundSteps = 10; // under Box2D's time to sleep (0.5 s): the round keeps the settled bodies awake
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Steps of the bridge left to itself after settling, past Box2D's time to sleep, so that it has put every
// body to sleep that it would.
constexpr int kSleepSteps = static_cast<int>(b2_timeToSleep / kStep) + 5;
constexpr float kSettledApart = 0.25f; // world units; the bridge's links are 2 long
constexpr float kJointDriftApart = 2.0f;
constexpr float kMassApart = 1e-5f; // relative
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

// A side's bodies in one order both sides share (by type, bodies without fixtures first, then along the
// bridge), so that the two worlds, made apart, can be compared body by body.
std::vector<b2Body*> BodiesAlong(b2World& world)
{
    std::vector<b2Body*> bodies;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        bodies.push_back(body);
    std::sort(bodies.begin(), bodies.end(),
              [](const b2Body* a, const b2Body* b)
              {
                  if (a->GetType() != b->GetType())
                      return a->GetType() < b->GetType();
                  // A link starts where its pillar stands: the pillars, without a deck, first.
                  if ((a->GetFixtureList() != nullptr) != (b->GetFixtureList() != nullptr))
                      return a->GetFixtureList() == nullptr;
                  if (a->GetPosition().x != b->GetPosition().x)
                      return a->GetPosition().x < b->GetPosition().x;
                  return a->GetPosition().y < b->GetPosition().y;
              });
    return bodies;
}

// Whether each body of a pair (one of each side's) is of the same type and as awake as its counterpart,
// and stands no farther from it than the two settles and a round's drift leave them: the game's controller
// and the plain loops round differently, so the bridges sag alike, not to the bit. Links and pillars, which
// no one moves once settled, stand within kSettledApart; the joints keep their own velocities, so each
// stands within a link of its counterpart, not at a neighbour's place.
bool StandAlike(const std::vector<std::pair<b2Body*, b2Body*>>& pairs)
{
    for (const auto& [x, y] : pairs)
    {
        const float apart = (x->GetPosition() - y->GetPosition()).Length();
        if (x->GetType() != y->GetType() || x->IsAwake() != y->IsAwake() ||
            apart >= (x->GetType() == b2_kinematicBody ? kSettledApart : kJointDriftApart))
            return false;
    }
    return true;
}

// Whether each pair's bodies are made alike: the same mass (to the rounding of a collider's corners, which
// the game places through its body's frame), damping and number of fixtures, and for dynamic bodies (the
// only ones gravity moves) the same gravity scale.
bool MadeAlike(const std::vector<std::pair<b2Body*, b2Body*>>& pairs)
{
    for (const auto& [x, y] : pairs)
    {
        int xFixtures = 0;
        int yFixtures = 0;
        for (b2Fixture* fixture = x->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            ++xFixtures;
        for (b2Fixture* fixture = y->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            ++yFixtures;
        if (std::fabs(x->GetMass() - y->GetMass()) > kMassApart * std::max(x->GetMass(), y->GetMass()) ||
            (x->GetType() == b2_dynamicBody && x->GetGravityScale() != y->GetGravityScale()) ||
            x->GetLinearDamping() != y->GetLinearDamping() || x->GetAngularDamping() != y->GetAngularDamping() ||
            xFixtures != yFixtures)
            return false;
    }
    return true;
}

int CountAwake(b2World& world, b2BodyType type)
{
    int awake = 0;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        awake += body->GetType() == type && body->IsAwake() ? 1 : 0;
    return awake;
}

// The plain world (the peer): the scene made from the level's data by Box2D's calls alone and settled by
// the plain loops (LevelPeer), as the game's bridge is by its controller.
struct Scene : LevelBridge
{
    b2World* subjectWorld = nullptr;
    b2World* peerWorld = nullptr;
    // Each body of the game's bridge with its counterpart in the plain one, paired as they settled.
    std::vector<std::pair<b2Body*, b2Body*>> pairs;
    // Each side's states, from its own settled bridge.
    struct States
    {
        std::vector<BodyState> settled;
        std::vector<BodyState> allAwake;
        std::vector<BodyState> halfAsleep;
    };
    States subjectStates;
    States peerStates;

    static States StatesOf(b2World& world)
    {
        States states;
        states.settled = Snapshot(world);
        states.allAwake = AllAwake(states.settled);
        states.halfAsleep = FirstHalfAsleep(states.settled);
        return states;
    }

    void Create()
    {
        LevelBridge::Create({});
        subjectWorld = level.world->get_World()->GetNative();
        peerWorld = peer.world.get();
        const std::vector<b2Body*> subjectBodies = BodiesAlong(*subjectWorld);
        const std::vector<b2Body*> peerBodies = BodiesAlong(*peerWorld);
        CheckResult(subjectBodies.size() == peerBodies.size(), "the plain world holds other bodies");
        for (size_t i = 0; i < subjectBodies.size(); ++i)
            pairs.emplace_back(subjectBodies[i], peerBodies[i]);
        CheckResult(subjectWorld->GetGravity() == peerWorld->GetGravity() && MadeAlike(pairs),
                    "the plain world's bodies are made otherwise");
        // The bridge left to itself until Box2D has put every body to sleep that it would: the links and
        // pillars no one moves any more. The joints keep their last velocities and stay awake.
        for (int i = 0; i < kSleepSteps; ++i)
        {
            level.world->Step(kStep);
            peerWorld->Step(kStep, kVelocityIterations, kPositionIterations);
        }
        CheckResult(StandAlike(pairs), "the plain bridge settled otherwise");
        subjectStates = StatesOf(*subjectWorld);
        peerStates = StatesOf(*peerWorld);
        RestoreBoth(&States::settled);
    }

    // Both worlds to the state; the layer learns of each body moved or woken, as its own calls would tell it.
    void RestoreBoth(std::vector<BodyState> States::*state)
    {
        GamePhysics::World& layer = *level.world->get_World();
        Restore(*subjectWorld, subjectStates.*state, [&layer](b2Body* body) { layer.NoteMayMove(body); });
        Restore(*peerWorld, peerStates.*state, [](b2Body*) {});
    }
};

// A state of the bridge, each side's own.
using StateOf = std::vector<BodyState> Scene::States::*;
constexpr StateOf kAtRest = &Scene::States::settled;
constexpr StateOf kHalfAsleep = &Scene::States::halfAsleep;
constexpr StateOf kAllAwake = &Scene::States::allAwake;

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

__attribute__((noinline)) void SubjectStep(Scene& scene)
{
    scene.level.world->Step(kStep);
}

__attribute__((noinline)) void PeerStep(Scene& scene)
{
    scene.peerWorld->Step(kStep, kVelocityIterations, kPositionIterations);
}

// One round from a state, its restore not timed; the steps of each state in functions of their own, so
// that callgrind counts each apart.
template <StateOf State> void Round(Scene& scene, void (*step)(Scene&))
{
    scene.RestoreBoth(State);
    for (int i = 0; i < kRoundSteps; ++i)
        step(scene);
}

__attribute__((noinline)) void SubjectRound(Scene& scene)
{
    Round<kAtRest>(scene, SubjectStep);
}

__attribute__((noinline)) void PeerRound(Scene& scene)
{
    Round<kAtRest>(scene, PeerStep);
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
    Round<kHalfAsleep>(scene, HalfAsleepSubjectStep);
}

__attribute__((noinline)) void HalfAsleepPeerRound(Scene& scene)
{
    Round<kHalfAsleep>(scene, HalfAsleepPeerStep);
}

__attribute__((noinline)) void AwakeSubjectRound(Scene& scene)
{
    Round<kAllAwake>(scene, AwakeSubjectStep);
}

__attribute__((noinline)) void AwakePeerRound(Scene& scene)
{
    Round<kAllAwake>(scene, AwakePeerStep);
}

// Both worlds run one round each from the state and must end it alike: every body of the same type and as
// awake as its counterpart, and no farther from it than the two settles left them (the game's controller and
// the plain loops round differently, so the bridges sag alike, not to the bit).
void CheckSameRound(Scene& scene, StateOf state)
{
    scene.RestoreBoth(state);
    for (int i = 0; i < kRoundSteps; ++i)
    {
        SubjectStep(scene);
        PeerStep(scene);
    }
    CheckResult(StandAlike(scene.pairs), "the plain world's bodies moved otherwise");
}

// Dynamic bodies with fixtures (the vehicles' chassis and wheels) awake in a world.
int AwakeWithFixtures(b2World& world)
{
    int awake = 0;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        awake += body->GetType() == b2_dynamicBody && body->GetFixtureList() != nullptr && body->IsAwake() ? 1 : 0;
    return awake;
}

// The settled scene: the level's bodies (the bridge's 251 kinematic and 150 dynamic, the ground, the zone,
// the waiting vehicle) with the bridge's dynamic joints awake and every body the game lets sleep that no one
// moves asleep on both sides (links, pillars, the waiting vehicle); half asleep, the first half stays asleep
// through a round and the layer writes back none of it.
void CheckRounds(Scene& scene)
{
    CheckSameRound(scene, kAtRest);
    CheckWorldIsLevel("subject", *scene.subjectWorld, scene.vehicleCount);
    CheckWorldIsLevel("peer", *scene.peerWorld, scene.vehicleCount);
    CheckResult(CountAwake(*scene.peerWorld, b2_dynamicBody) > 0, "the settled bridge's joints are all asleep");
    CheckResult(CountAwake(*scene.peerWorld, b2_kinematicBody) == 0 &&
                    CountAwake(*scene.subjectWorld, b2_kinematicBody) == 0,
                "a kinematic body that no one moves stayed awake");
    CheckResult(AwakeWithFixtures(*scene.peerWorld) == 0 && AwakeWithFixtures(*scene.subjectWorld) == 0,
                "a vehicle at rest stayed awake");
    CheckSameRound(scene, kAllAwake);
    CheckSameRound(scene, kHalfAsleep);
    int asleepInFirstHalf = 0;
    int firstHalf = 0;
    for (b2Body* body = scene.subjectWorld->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetPosition().x < kBridgeMiddle)
        {
            ++firstHalf;
            asleepInFirstHalf += body->IsAwake() ? 0 : 1;
        }
    CheckResult(firstHalf > 0 && asleepInFirstHalf == firstHalf, "the first half of the bridge woke up");
    CheckResult(scene.level.world->get_World()->BodiesVisitedLastStep() <= scene.subjectWorld->GetBodyCount() - firstHalf,
                "the layer looked at bodies asleep");
}

void TimeRounds(benchmark::State& state, Scene& scene, StateOf start, void (*step)(Scene&))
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
    TimeRounds(state, scene, kAtRest, SubjectStep);
    CheckRounds(scene);
}

void BM_PlainBox2DStepBridgeAtRest(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, kAtRest, PeerStep);
    CheckRounds(scene);
}

void BM_WorldOwnerStepBridgeHalfAsleep(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, kHalfAsleep, SubjectStep);
}

void BM_PlainBox2DStepBridgeHalfAsleep(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, kHalfAsleep, PeerStep);
}

void BM_WorldOwnerStepBridgeAwake(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, kAllAwake, SubjectStep);
}

void BM_PlainBox2DStepBridgeAwake(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeRounds(state, scene, kAllAwake, PeerStep);
}

BENCHMARK(BM_WorldOwnerStepBridgeAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBox2DStepBridgeAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldOwnerStepBridgeHalfAsleep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBox2DStepBridgeHalfAsleep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldOwnerStepBridgeAwake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBox2DStepBridgeAwake)->Unit(benchmark::kMicrosecond);

// The median microseconds of one step from the state (9 rounds), each round from the state.
double StepMicroseconds(Scene& scene, StateOf state, void (*step)(Scene&))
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
    { return [&scene, step] { return StepMicroseconds(scene, kAtRest, step); }; };
    // The layer's time beyond Box2D's: the subject's step less the plain world's from the same state.
    const auto layerShare = [&](StateOf state, double part)
    {
        return [&scene, state, part]
        { return part * (StepMicroseconds(scene, state, SubjectStep) - StepMicroseconds(scene, state, PeerStep)); };
    };
    const bool met =
        MeetsPairGoals({{"bridge at rest: the layer's step / plain Box2D", 1.3, round(SubjectStep), round(PeerStep)},
                        {"first half asleep: the layer's time beyond Box2D / the awake half's share of it, all awake",
                         1.1, layerShare(kHalfAsleep, 1.0), layerShare(kAllAwake, 0.5)}},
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
        ReportLevel(scene.vehicleCount);
        ReportWorld("subject", *scene.subjectWorld);
        ReportWorld("peer", *scene.peerWorld);
        // What the layer's last step of a round looked at and wrote back, by state.
        const auto report = [&scene](const char* name, StateOf state)
        {
            scene.RestoreBoth(state);
            for (int i = 0; i < kRoundSteps; ++i)
                SubjectStep(scene);
            std::fprintf(stderr, "%s: the layer looked at %d bodies and wrote back %d\n", name,
                         scene.level.world->get_World()->BodiesVisitedLastStep(), scene.level.world->get_BodiesWrittenBack());
        };
        report("at rest", kAtRest);
        report("first half asleep", kHalfAsleep);
        report("all awake", kAllAwake);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
