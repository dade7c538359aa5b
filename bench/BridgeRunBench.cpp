// One simulation step of a bridge of 200 drivable links carrying 4 vehicles, in the level scene of the
// first bridge run: the game's step against the plain peer of the bridge step benchmark grown by the
// vehicles (both at BM_BridgeWithVehiclesStep). Goals: under 1 ms a step and within 1.5x of the peer;
// `--check-goals` times the two interleaved and exits 1 when a goal is missed. `BridgeRunBench
// --count-steps N` runs N steps of each side outside Google Benchmark, for callgrind (toggle-collect
// SubjectStep / PeerStep); `--report-worlds` prints what each side's b2World holds.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/LevelScene/LevelSceneBuilder.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "ScriptAPI/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/SpringMass.h"
#include "StandIns/GamePhysics2D/World.h"
#include "bench/BridgeStepPeer.h"
#include "bench/CheckResult.h"
#include "bench/CountedSteps.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"
#include "bench/WorldReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace BridgeRunBench
{
using namespace BridgeStepPeer;

constexpr int kVehicleCount = 4;
// Vehicles stand between pillars, spread over the bridge (model units of their chassis centre).
constexpr float kVehicleStations[kVehicleCount] = {26.0f, 76.0f, 126.0f, 176.0f};
constexpr float kDeckHalfThickness = 0.05f; // world units

// The scene's vehicle, as LevelSceneBuilder makes it by default.
constexpr float kChassisHalfWidth = 0.8f;
constexpr float kChassisHalfHeight = 0.2f;
constexpr float kWheelOffsetX = 0.6f;
constexpr float kWheelDrop = 0.3f;
constexpr float kSuspensionFrequency = 4.0f;
constexpr float kSuspensionDamping = 0.7f;

// Bridge contacts as the scene's: radius, skin, soft zone and the support (model units).
struct PeerContact
{
    b2Body* body;
    float radius;
    float maxSupport;
    float forceScale;
};
constexpr float kContactSkin = 0.2f;
constexpr float kSoftZone = 0.1f;
constexpr float kPushOutFraction = 0.5f;

// The peer grown by the vehicles: their bodies and wheel joints, the ground, the zone, the contacts'
// support after each link's placement and the deck impulses onto the joints.
struct VehiclePeer final : PeerBridge, b2ContactListener
{
    std::vector<PeerContact> contacts;
    std::vector<b2Body*> vehicleBodies;
    std::vector<Ref<QuarnEngine::Transform>> vehicleTransforms;
    std::vector<b2WheelJoint*> axles;
    b2Fixture* zone = nullptr;

    void Grow(const Brenvik::LevelSceneLayout& layout)
    {
        world->SetContactListener(this);
        // The game's colliders take their friction from the layout's surface material, none giving 0.
        const float friction = layout.surface ? layout.surface->get_friction() : 0.0f;
        const float span = 2.0f * kLinkLength * kLinkCount;
        for (const float left : {-layout.groundLength, span})
        {
            b2BodyDef def;
            def.position.Set(left + 0.5f * layout.groundLength, -2.0f);
            b2PolygonShape box;
            box.SetAsBox(0.5f * layout.groundLength, 2.0f);
            world->CreateBody(&def)->CreateFixture(&box, 1.0f)->SetFriction(friction);
        }
        {
            // The game's zone is a trigger: a plain fixture without friction or a material, not a Box2D
            // sensor, whose contacts its collider turns off before the solver sees them (PreSolve).
            b2BodyDef def;
            def.position.Set(span + layout.zoneStart + 0.5f * layout.zoneWidth, 3.0f);
            b2PolygonShape box;
            box.SetAsBox(0.5f * layout.zoneWidth, 3.0f);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.friction = 0.0f;
            zone = world->CreateBody(&def)->CreateFixture(&fixture);
        }
        for (const b2Body* link : linkBodies)
            const_cast<b2Body*>(link)->GetFixtureList()->SetFriction(friction);
        const float totalMass = layout.chassisMass + 2.0f * layout.wheelMass;
        for (const float station : kVehicleStations)
        {
            const float x = 2.0f * station;
            const float y = kDeckHalfThickness + layout.wheelRadius + kWheelDrop;
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(x, y);
            b2Body* chassis = world->CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(kChassisHalfWidth, kChassisHalfHeight);
            chassis->CreateFixture(&box, layout.chassisMass / (4.0f * kChassisHalfWidth * kChassisHalfHeight))
                ->SetFriction(friction);
            Add(chassis);
            for (const float side : {-1.0f, 1.0f})
            {
                def.position.Set(x + side * kWheelOffsetX, y - kWheelDrop);
                b2Body* wheel = world->CreateBody(&def);
                b2CircleShape tyre;
                tyre.m_radius = layout.wheelRadius;
                wheel->CreateFixture(&tyre, layout.wheelMass / (b2_pi * layout.wheelRadius * layout.wheelRadius))
                    ->SetFriction(friction);
                Add(wheel);
                b2WheelJointDef axle;
                axle.Initialize(chassis, wheel, wheel->GetPosition(), b2Vec2(0.0f, 1.0f));
                axle.enableMotor = true;
                axle.motorSpeed = 0.0f;
                axle.maxMotorTorque = 4.0f * totalMass * layout.wheelRadius;
                axles.push_back(static_cast<b2WheelJoint*>(world->CreateJoint(&axle)));
                contacts.push_back({wheel, 0.5f * layout.wheelRadius, 0.5f * layout.supportShare, totalMass});
            }
        }
    }

    // The suspension's stiffness and damping for its frequency and damping ratio, recomputed from the
    // effective mass along the axis before every step, as the game's layer does (b2LinearStiffness would
    // take the reduced masses, a stiffer spring).
    void BeforeWorldStep() override
    {
        for (b2WheelJoint* axle : axles)
        {
            const GamePhysics::SpringCoefficients spring =
                GamePhysics::SpringFor(kSuspensionFrequency, kSuspensionDamping, GamePhysics::WheelSpringMass(*axle));
            axle->SetStiffness(spring.stiffness);
            axle->SetDamping(spring.damping);
        }
    }

    void Add(b2Body* body)
    {
        vehicleBodies.push_back(body);
        Ref<QuarnEngine::GameObject> go = MakeObject("peer vehicle body");
        vehicleTransforms.push_back(go->get_transform());
    }

    void StepWithVehicles()
    {
        Step();
        for (size_t i = 0; i < vehicleBodies.size(); ++i)
        {
            const b2Vec2 p = vehicleBodies[i]->GetPosition();
            QuarnEngine::Transform& t = *vehicleTransforms[i];
            t.set_position(QuarnEngine::Vector3{p.x, p.y, t.get_position().z});
            t.set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, vehicleBodies[i]->GetAngle() * 57.29578f));
        }
    }

    // The links' support of the contacts, as BridgeLink.SupportVehicles computes it.
    void OnLinkPlaced(int link, Vector2 a, Vector2 delta) override
    {
        const float squaredLength = delta.x * delta.x + delta.y * delta.y;
        if (squaredLength <= 0.0f)
            return;
        const float length = std::sqrt(squaredLength);
        const Vector2 along = delta * (1.0f / length);
        const Vector2 normal{-along.y, along.x};
        const Vector2 linkVelocity = (velocity[link] + velocity[link + 1]) * 0.5f;
        for (const PeerContact& contact : contacts)
        {
            const b2Vec2 p = contact.body->GetPosition();
            const Vector2 offset = Vector2{p.x * 0.5f, p.y * 0.5f} - a;
            const float x = offset.x * along.x + offset.y * along.y;
            if (x < 0.0f || x * x > squaredLength)
                continue;
            float g = offset.x * normal.x + offset.y * normal.y;
            const float kept = (1.0f - kPushOutFraction) * contact.radius;
            if (std::fabs(g) < kept)
            {
                const float push = (g >= 0.0f ? 1.0f : -1.0f) * (kept - std::fabs(g) + 0.01f);
                contact.body->SetTransform(p + b2Vec2(2.0f * push * normal.x, 2.0f * push * normal.y),
                                           contact.body->GetAngle());
                const b2Vec2 v = contact.body->GetLinearVelocity();
                Vector2 relative = Vector2{v.x * 0.5f, v.y * 0.5f} - linkVelocity;
                relative = relative - normal * (relative.x * normal.x + relative.y * normal.y);
                const Vector2 kept2 = (relative + linkVelocity) * 2.0f;
                contact.body->SetLinearVelocity(b2Vec2(kept2.x, kept2.y));
                g += push;
            }
            const float penetration = contact.radius + kContactSkin - std::fabs(g);
            if (penetration <= 0.0f)
                continue;
            const float support = contact.maxSupport * std::min(penetration / kSoftZone, 1.0f) * kGravity;
            const float side = g >= 0.0f ? 1.0f : -1.0f;
            const Vector2 force = normal * (support * side * 2.0f * contact.forceScale);
            contact.body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
            const float far = x * x / squaredLength;
            jointBodies[link + 1]->ApplyForceToCenter(b2Vec2(-force.x * far, -force.y * far), true);
            jointBodies[link]->ApplyForceToCenter(b2Vec2(-force.x * (1.0f - far), -force.y * (1.0f - far)), true);
        }
    }

    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        if (contact->GetFixtureA() == zone || contact->GetFixtureB() == zone)
            contact->SetEnabled(false);
    }

    // A deck's solved contact impulses go to its link's joints, as BridgeLink.OnCollisionResolved spreads
    // them (impact factor 1, gravity divisor 1): across the link by the square of where each point lies
    // along it, along the link half to each joint, kept for the joints' next damping step.
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override
    {
        b2WorldManifold manifold;
        bool manifoldMade = false;
        for (int side = 0; side < 2; ++side)
        {
            b2Body* body = side == 0 ? contact->GetFixtureA()->GetBody() : contact->GetFixtureB()->GetBody();
            const uintptr_t tag = body->GetUserData().pointer;
            if (tag == 0)
                continue;
            const int link = static_cast<int>(tag - 1);
            const Vector2 delta = Position(link + 1) - Position(link);
            const float squaredLength = delta.x * delta.x + delta.y * delta.y;
            if (squaredLength <= 0.0f)
                continue;
            const Vector2 direction = delta * (1.0f / std::sqrt(squaredLength));
            if (!manifoldMade)
                contact->GetWorldManifold(&manifold);
            manifoldMade = true;
            const float ownSign = side == 0 ? -1.0f : 1.0f; // the normal points from A to B
            Vector2 toFirst{};
            Vector2 toSecond{};
            for (int i = 0; i < std::min(contact->GetManifold()->pointCount, 2); ++i)
            {
                const float push = std::max(impulse->normalImpulses[i], 0.0f) * ownSign;
                const Vector2 along = direction * ((manifold.normal.x * direction.x + manifold.normal.y * direction.y) * push);
                const Vector2 across = Vector2{manifold.normal.x * push, manifold.normal.y * push} - along;
                const float a = body->GetLocalPoint(manifold.points[i]).x * 0.5f;
                if (a < 0.0f || a * a > squaredLength)
                    continue;
                const float far = a * a / squaredLength;
                toSecond = toSecond + across * far + along * 0.5f;
                toFirst = toFirst + across * (1.0f - far) + along * 0.5f;
            }
            for (const auto& [joint, share] : {std::pair{link, toFirst}, std::pair{link + 1, toSecond}})
                if (!anchored[joint])
                    pendingVelocity[joint] = pendingVelocity[joint] + share * (0.5f / jointMass[joint]);
        }
    }
};

struct Scene
{
    Brenvik::LevelScene level;
    VehiclePeer peer;

    void Create()
    {
        GameBenchEngine::Start();
        StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        GetTimeManager().SetFixedDeltaTime(kStep);
        Brenvik::LevelSceneLayout layout;
        layout.gapWidth = 2.0f * kLinkLength * kLinkCount;
        layout.vehicleCount = 0;
        layout.vehicleSpeed = 0.0f; // the motors hold the wheels: the vehicles stand where they are put
        Brenvik::LevelSceneBuilder builder(layout);
        level = builder.Build();
        for (int frame = 0; frame < 3; ++frame)
            PlayerLoop(); // the initialisations
        Ref<Brenvik::BridgeController> controller = level.controller;
        controller->linksCanBreak = false; // the timed step must not change the bridge's shape
        level.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
        for (int i = kAnchorSpacing; i < kJointCount - 1; i += kAnchorSpacing)
            controller->Editing().CreateJoint(false, Vector2{kLinkLength * i, 0.0f})->anchored = true;
        for (int i = 0; i < kLinkCount; ++i)
            controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                              .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::Drivable,
                                              .pointA = Vector2{kLinkLength * i, 0.0f},
                                              .pointB = Vector2{kLinkLength * (i + 1), 0.0f},
                                              .takeMode = true});
        for (int i = 0; i < kVehicleCount; ++i)
            level.vehicles.push_back(
                builder.MakeVehicle(2.0f * kVehicleStations[i], kDeckHalfThickness + builder.RideHeight(), i + 1));
        level.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
        level.world->ProcessChanges();
        peer.decks = true;
        peer.Create();
        peer.Grow(layout);
        for (int i = 0; i < kSettleSteps; ++i)
        {
            level.stepper->Step();
            peer.StepWithVehicles();
        }
        CheckWorldsAlike(*level.world->get_World()->GetNative(), *peer.world);
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

__attribute__((noinline)) void SubjectStep(Scene& scene)
{
    scene.level.stepper->Step();
}

// What the steps leave: every vehicle's chassis still standing on the deck (as --report-shape shows, 0.3 to
// 0.6 units above it, rocking a little), none fallen through or thrown off.
void CheckVehiclesStand(const std::vector<b2Body*>& chassis)
{
    CheckResult(chassis.size() == static_cast<size_t>(kVehicleCount), "a vehicle is missing");
    for (const b2Body* body : chassis)
    {
        const float y = body->GetPosition().y;
        CheckResult(std::isfinite(y) && y > -0.5f && y < 1.5f && body->GetLinearVelocity().Length() < 2.0f,
                    "a vehicle no longer stands on the bridge");
    }
}

__attribute__((noinline)) void PeerStep(Scene& scene)
{
    scene.peer.StepWithVehicles();
}

// The scene: ground, anchors, arrival zone; a pillar every four links; each vehicle a chassis and two
// wheels on motorised wheel joints with bridge contacts, at rest with their motors holding. The game's
// step: SimulationStepper.Step with its events (the world owner's step and pose write-back, the links'
// updates with the vehicles they carry, the joints' damping steps, the vehicles' and the zone's
// handlers). The peer: the same Box2D bodies, shapes, joints and filters in a raw b2World, the same
// transform writes, the deck contacts' impulses spread onto the joints by a contact listener, and the
// link springs, joint damping and vehicle support as plain loops over arrays.
void BM_BridgeWithVehiclesStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectStep(scene);
    state.counters["links"] = static_cast<double>(scene.level.controller->Structure().LinkCount());
    state.counters["bodies"] = static_cast<double>(scene.level.world->get_World()->get_BodyList()->Count());
    CheckResult(scene.level.controller->Structure().LinkCount() == kLinkCount, "the bridge lost links");
    std::vector<b2Body*> chassis;
    for (const auto& vehicle : scene.level.vehicles)
        chassis.push_back((*vehicle->bodies->rigidbodies)[0]->get_body()->GetNative());
    CheckVehiclesStand(chassis);
}

void BM_PlainArraysPeerWithVehiclesStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerStep(scene);
    state.counters["bodies"] = static_cast<double>(scene.peer.world->GetBodyCount());
    std::vector<b2Body*> chassis;
    for (int i = 0; i < kVehicleCount; ++i)
        chassis.push_back(scene.peer.vehicleBodies[3 * i]);
    CheckVehiclesStand(chassis);
}

BENCHMARK(BM_BridgeWithVehiclesStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainArraysPeerWithVehiclesStep)->Unit(benchmark::kMicrosecond);

// The goals as an exit status: 0 when the game's step takes under 1 ms and at most 1.5x the peer's,
// kGoalMissedStatus otherwise. The two by turns over 7 pairs (each turn the median of 9 rounds of 50 steps).
int CheckGoals()
{
    Scene& scene = GetScene();
    const bool met = MeetsRatioGoals(
        {{"bridge run step / the peer", 1.5, [&] { SubjectStep(scene); }, [&] { PeerStep(scene); }, nullptr, 1000.0}},
        50, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace BridgeRunBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return BridgeRunBench::CheckGoals();
    if (RunCountedSteps(argc, argv,
                        [] { BridgeRunBench::SubjectStep(BridgeRunBench::GetScene()); },
                        [] { BridgeRunBench::PeerStep(BridgeRunBench::GetScene()); }))
        return 0;
    if (argc == 2 && std::strcmp(argv[1], "--report-shape") == 0)
    {
        // Where the vehicles' bodies (chassis, then wheels) stand on both sides, and how many of their contacts
        // touch: the timed scenes should be at rest and alike.
        BridgeRunBench::Scene& scene = BridgeRunBench::GetScene();
        auto touching = [](b2Body* body) {
            int count = 0;
            for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
                count += edge->contact->IsTouching() && edge->contact->IsEnabled() ? 1 : 0;
            return count;
        };
        for (int i = 0; i < BridgeRunBench::kVehicleCount; ++i)
        {
            auto bodies = scene.level.vehicles[i]->bodies->rigidbodies;
            for (int32_t j = 0; j < bodies->Count() && j < 3; ++j)
            {
                b2Body* subject = (*bodies)[j]->get_body()->GetNative();
                b2Body* peer = scene.peer.vehicleBodies[3 * i + j];
                std::fprintf(stderr,
                             "vehicle %d body %d: subject (%.4f, %.4f) v %.4f touching %d, peer (%.4f, %.4f) v %.4f "
                             "touching %d\n",
                             i, j, subject->GetPosition().x, subject->GetPosition().y, subject->GetLinearVelocity().y,
                             touching(subject), peer->GetPosition().x, peer->GetPosition().y,
                             peer->GetLinearVelocity().y, touching(peer));
            }
        }
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--report-worlds") == 0)
    {
        BridgeRunBench::Scene& scene = BridgeRunBench::GetScene();
        ReportWorld("subject", *scene.level.world->get_World()->GetNative());
        ReportWorld("peer", *scene.peer.world);
        ReportMotion("subject", *scene.level.world->get_World()->GetNative(), [&] { BridgeRunBench::SubjectStep(scene); }, 100);
        ReportMotion("peer", *scene.peer.world, [&] { BridgeRunBench::PeerStep(scene); }, 100);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
