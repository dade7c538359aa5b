// One simulation step of a bridge of 200 links at rest (links and joints only, on a pillar every four links):
// the game's step (SimulationStepper.Step: the world owner's step with the pose write-back, then the bridge
// controller's link updates and joint damping steps) against a peer written here: the same Box2D bodies in a
// raw b2World, stepped directly, with the same position writes to transforms, and the link springs, stress
// smoothing, link placement (by the game's rule: moved and woken only past the minimum move) and joint
// damping as plain loops over arrays. Goals: under 200 us a step and
// within 1.5x of the peer. The share of the game's step spent in the physics layer (FarseerWorld.Step) is
// read from callgrind's inclusive counts with --count-steps, since timing the world's step alone would
// move the bridge without its forces. Both bridges settle for a few hundred steps first, so the timed
// steps are steps of a loaded bridge at rest. `BridgeStepBench --count-steps N` runs N steps of each side
// outside Google Benchmark, for callgrind (toggle-collect SubjectStep / PeerStep); `--report-worlds` counts
// both worlds' bodies by type and wakefulness, fixtures, joints and contacts.
#include "Game/LevelRuntime/BridgeController.h"
#include "Game/LevelRuntime/BridgeJoint.h"
#include "Game/LevelRuntime/BridgeLink.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/Transform.h"
#include "bench/GameBenchEngine.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace BridgeStepBench
{
using GameBenchEngine::MakeObject;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
constexpr int kLinkCount = 200;
constexpr int kJointCount = kLinkCount + 1;
constexpr float kLinkLength = 1.0f; // model units
constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 300;
constexpr int kAnchorSpacing = 4; // a joint on a pillar every 4 links, as a long bridge stands

// The controller's defaults for type 2 links and joints.
constexpr float kStiffness = 5000.0f;
constexpr float kMaxForce = 1000.0f;
constexpr float kMassPerLength = 2.0f;
constexpr float kJointMass = 1.0f;
constexpr float kDamping = 1.0f;
constexpr float kMaxStep = 0.1f;
constexpr float kDeadZone = 0.001f;
constexpr float kSmoothing = 3.0f;
constexpr float kGravity = 1.0f;
constexpr float kMinPlacementMove = 0.05f; // model units, for links that carry no vehicles

Ref<QuarnEngine::GameObject> MakePrefab(const char* name, bool joint)
{
    Ref<QuarnEngine::GameObject> prefab = MakeObject(name);
    prefab->SetActive(false);
    prefab->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 1;
    if (joint)
        prefab->AddComponent<Brenvik::BridgeJoint>();
    else
        prefab->AddComponent<Brenvik::BridgeLink>();
    return prefab;
}

// The peer's bridge: plain arrays, joints in order along x, link i between joints i and i + 1.
struct PeerBridge
{
    std::unique_ptr<b2World> world;
    std::vector<b2Body*> jointBodies;
    std::vector<b2Body*> linkBodies;
    std::vector<Ref<QuarnEngine::Transform>> transforms; // joints, then links
    std::vector<float> jointMass;
    std::vector<bool> anchored;
    std::vector<Vector2> velocity; // model units
    std::vector<Vector2> linkForce;
    std::vector<float> restLength;
    std::vector<float> smoothedStress;
    std::vector<Vector2> lastStart; // each link's ends where it was last placed
    std::vector<Vector2> lastEnd;

    void Create()
    {
        world = std::make_unique<b2World>(b2Vec2(0.0f, -2.0f));
        for (int i = 0; i < kJointCount; ++i)
        {
            b2BodyDef def;
            def.type = i % kAnchorSpacing == 0 ? b2_kinematicBody : b2_dynamicBody;
            def.position.Set(2.0f * kLinkLength * i, 0.0f);
            def.gravityScale = 0.0f;
            jointBodies.push_back(world->CreateBody(&def)); // no fixtures, as the game's joints here

            anchored.push_back(def.type == b2_kinematicBody);
            Ref<QuarnEngine::GameObject> go = MakeObject("peer joint");
            go->get_transform()->set_position(QuarnEngine::Vector3{def.position.x, 0.0f, 0.0f});
            transforms.push_back(go->get_transform());
        }
        jointMass.assign(kJointCount, kJointMass);
        for (int i = 0; i < kLinkCount; ++i)
        {
            b2BodyDef def;
            def.type = b2_kinematicBody;
            def.position.Set(2.0f * kLinkLength * i, 0.0f);
            linkBodies.push_back(world->CreateBody(&def));
            Ref<QuarnEngine::GameObject> go = MakeObject("peer link");
            transforms.push_back(go->get_transform());
            restLength.push_back(kLinkLength);
            jointMass[i] += kMassPerLength * kLinkLength * 0.5f;
            jointMass[i + 1] += kMassPerLength * kLinkLength * 0.5f;
        }
        for (int i = 0; i < kJointCount; ++i)
            if (!anchored[i])
            {
                b2MassData data;
                jointBodies[i]->GetMassData(&data);
                data.mass = jointMass[i];
                jointBodies[i]->SetMassData(&data);
            }
        lastStart.assign(kLinkCount, Vector2{});
        lastEnd.assign(kLinkCount, Vector2{});
        for (int i = 0; i < kLinkCount; ++i)
            Place(i, true);
        velocity.assign(kJointCount, Vector2{});
        linkForce.assign(kLinkCount, Vector2{});
        smoothedStress.assign(kLinkCount, 0.0f);
    }

    Vector2 Position(int joint) const
    {
        const QuarnEngine::Vector3 p = transforms[joint]->get_position();
        return Vector2{p.x * 0.5f, p.y * 0.5f};
    }

    // As the game's links: moved (body woken, as a placed rigid body is) only once either end moved at
    // least the minimum, or when forced.
    void Place(int link, bool force)
    {
        const Vector2 a = Position(link);
        const Vector2 b = Position(link + 1);
        const Vector2 movedA = a - lastStart[link];
        const Vector2 movedB = b - lastEnd[link];
        if (!force && movedA.x * movedA.x + movedA.y * movedA.y < kMinPlacementMove * kMinPlacementMove &&
            movedB.x * movedB.x + movedB.y * movedB.y < kMinPlacementMove * kMinPlacementMove)
            return;
        lastStart[link] = a;
        lastEnd[link] = b;
        const Vector2 delta = b - a;
        const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        const float radians = std::atan2(delta.y, delta.x);
        linkBodies[link]->SetTransform(b2Vec2(2.0f * a.x, 2.0f * a.y), radians);
        linkBodies[link]->SetAwake(true);
        QuarnEngine::Transform& t = *transforms[kJointCount + link];
        t.set_position(QuarnEngine::Vector3{2.0f * a.x, 2.0f * a.y, 0.0f});
        t.set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, radians * 57.29578f));
        t.set_localScale(QuarnEngine::Vector3{2.0f * length, 1.0f, 1.0f});
    }

    void Step()
    {
        world->Step(kStep, 8, 3);
        for (int i = 0; i < kJointCount; ++i)
        {
            const b2Vec2 p = jointBodies[i]->GetPosition();
            QuarnEngine::Transform& t = *transforms[i];
            t.set_position(QuarnEngine::Vector3{p.x, p.y, t.get_position().z});
        }
        // Links: spring force, stress, placement.
        for (int i = 0; i < kLinkCount; ++i)
        {
            const Vector2 a = Position(i);
            const Vector2 delta = Position(i + 1) - a;
            const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
            const float d = restLength[i] - length;
            float f = 0.0f;
            if (std::fabs(d) >= kDeadZone)
                f = std::sqrt(std::fabs(d)) * kStiffness * (d > 0.0f ? 1.0f : -1.0f) * 0.1f;
            linkForce[i] = length > 0.0f ? Vector2{delta.x / length * f, delta.y / length * f} : Vector2{};
            const float stress =
                (linkForce[i].x * linkForce[i].x + linkForce[i].y * linkForce[i].y) / (kMaxForce * kMaxForce);
            smoothedStress[i] = (kSmoothing * smoothedStress[i] + stress) / (kSmoothing + 1.0f);
            Place(i, false);
        }
        // Joints: damping towards the neighbours along each link, the drag and gravity.
        const float k = std::exp(-kDamping * kStep);
        for (int i = 0; i < kJointCount; ++i)
        {
            const b2Vec2 bv = jointBodies[i]->GetLinearVelocity();
            velocity[i] = anchored[i] ? Vector2{} : Vector2{bv.x * 0.5f, bv.y * 0.5f};
        }
        for (int i = 0; i < kJointCount; ++i)
        {
            if (anchored[i])
                continue;
            const Vector2 v = velocity[i];
            Vector2 sum{};
            Vector2 force{};
            int n = 0;
            for (int side = 0; side < 2; ++side)
            {
                const int link = side == 0 ? i - 1 : i;
                if (link < 0 || link >= kLinkCount)
                    continue;
                const int other = side == 0 ? i - 1 : i + 1;
                const Vector2 u = side == 0 ? linkForce[link] : -linkForce[link];
                const Vector2 w = velocity[other];
                const Vector2 r = v - w;
                const Vector2 d = Position(link + 1) - Position(link);
                const float dd = d.x * d.x + d.y * d.y;
                const Vector2 p = dd > 0.0f ? d * ((r.x * d.x + r.y * d.y) / dd) : Vector2{};
                sum = sum + ((w + p * k + (r - p)) - v);
                force = force + u;
                ++n;
            }
            Vector2 s{velocity[i]};
            const float speed = std::sqrt(s.x * s.x + s.y * s.y);
            if (speed > kMaxStep)
                s = s * (kMaxStep / speed);
            force = force - s * jointMass[i] + Vector2{0.0f, -kGravity} * jointMass[i];
            if (n > 0)
                sum = sum / static_cast<float>(n);
            const Vector2 next = v + sum;
            jointBodies[i]->ApplyForceToCenter(b2Vec2(2.0f * force.x, 2.0f * force.y), true);
            jointBodies[i]->SetLinearVelocity(b2Vec2(2.0f * next.x, 2.0f * next.y));
        }
    }
};

struct Scene
{
    Ref<Brenvik::FarseerWorld> owner;
    Ref<Brenvik::SimulationStepper> stepper;
    Ref<Brenvik::BridgeController> controller;
    PeerBridge peer;

    void Create()
    {
        GameBenchEngine::Start();
        StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        GetTimeManager().SetFixedDeltaTime(kStep);
        owner = MakeObject("world")->AddComponent<Brenvik::FarseerWorld>();
        stepper = MakeObject("stepper")->AddComponent<Brenvik::SimulationStepper>();
        Ref<QuarnEngine::GameObject> host = MakeObject("bridge");
        host->SetActive(false);
        controller = host->AddComponent<Brenvik::BridgeController>();
        controller->jointPrefab = MakePrefab("joint prefab", true);
        Ref<QuarnEngine::GameObject> linkPrefab = MakePrefab("link prefab", false);
        for (int32_t i = 0; i < controller->linkPrefabs->Length(); ++i)
            controller->linkPrefabs->Data()[i] = linkPrefab;
        controller->linksCanBreak = false; // the bridge sags a little; the timed step must not change shape
        host->SetActive(true);
        controller->stepper = stepper;
        controller->SetUpLevel();
        // Anchors first, so the links find them.
        for (int i = 0; i < kJointCount; i += kAnchorSpacing)
            controller->CreateJoint(false, Vector2{kLinkLength * i, 0.0f})->anchored = true;
        for (int i = 0; i < kLinkCount; ++i)
            controller->CreateLink(2, 2, false, false, true, false, Vector2{kLinkLength * i, 0.0f},
                                   Vector2{kLinkLength * (i + 1), 0.0f}, 0, 0);
        stepper->ResetSimulation(true);
        controller->StartSimulation();
        peer.Create();
        for (int i = 0; i < kSettleSteps; ++i)
        {
            stepper->Step();
            peer.Step();
        }
    }
};

// What Box2D steps: bodies by type and how many are awake (an awake body is solved in an island), those
// that may not sleep, fixtures, joints and contacts.
void ReportWorld(const char* name, b2World& world)
{
    int bodies[3] = {};
    int awake[3] = {};
    int sleepless = 0;
    int fixtures = 0;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        ++bodies[body->GetType()];
        awake[body->GetType()] += body->IsAwake() ? 1 : 0;
        sleepless += body->IsSleepingAllowed() ? 0 : 1;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            ++fixtures;
    }
    std::printf("%s: static %d, kinematic %d (%d awake), dynamic %d (%d awake), never sleeping %d, fixtures %d, "
                "joints %d, contacts %d\n",
                name, bodies[b2_staticBody], bodies[b2_kinematicBody], awake[b2_kinematicBody], bodies[b2_dynamicBody],
                awake[b2_dynamicBody], sleepless, fixtures, world.GetJointCount(), world.GetContactCount());
}

Scene& GetScene()
{
    static Scene* const s_Scene = []
    {
        Scene* scene = new Scene();
        scene->Create();
        return scene;
    }();
    return *s_Scene;
}

__attribute__((noinline)) void SubjectStep(Scene& scene)
{
    scene.stepper->Step();
}

__attribute__((noinline)) void PeerStep(Scene& scene)
{
    scene.peer.Step();
}

void BM_BridgeControllerStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectStep(scene);
    state.counters["links"] = static_cast<double>(scene.controller->get_LinkCount());
}

void BM_PlainArraysPeerStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerStep(scene);
    benchmark::DoNotOptimize(scene.peer.velocity[kJointCount / 2].y);
}

BENCHMARK(BM_BridgeControllerStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainArraysPeerStep)->Unit(benchmark::kMicrosecond);
} // namespace BridgeStepBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 3 && std::strcmp(argv[1], "--count-steps") == 0)
    {
        BridgeStepBench::Scene& scene = BridgeStepBench::GetScene();
        const int steps = std::atoi(argv[2]);
        for (int i = 0; i < steps; ++i)
            BridgeStepBench::SubjectStep(scene);
        for (int i = 0; i < steps; ++i)
            BridgeStepBench::PeerStep(scene);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--report-shape") == 0)
    {
        // The middle joint's height and speed on both sides: the timed bridges should be at rest and alike.
        BridgeStepBench::Scene& scene = BridgeStepBench::GetScene();
        const int m = BridgeStepBench::kJointCount / 2 + 2; // between two pillars
        ScriptRuntime::Ref<Brenvik::BridgeJoint> middle =
            scene.controller->FindRealJointAt(QuarnEngine::Vector2{BridgeStepBench::kLinkLength * m, 0.0f});
        for (int round = 0; round < 3; ++round)
        {
            std::printf("subject middle y %.4f speed %.5f; peer middle y %.4f speed %.5f\n",
                        middle ? middle->CurrentModelPosition().y : 0.0f,
                        middle ? middle->GetVelocity().get_magnitude() : 0.0f, scene.peer.Position(m).y,
                        scene.peer.velocity[m].get_magnitude());
            for (int i = 0; i < 100; ++i)
            {
                BridgeStepBench::SubjectStep(scene);
                BridgeStepBench::PeerStep(scene);
            }
        }
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--report-worlds") == 0)
    {
        BridgeStepBench::Scene& scene = BridgeStepBench::GetScene();
        BridgeStepBench::ReportWorld("subject", *scene.owner->get_World()->GetNative());
        BridgeStepBench::ReportWorld("peer", *scene.peer.world);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
