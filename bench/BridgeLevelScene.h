#pragma once
// The scene of the bridge step benchmarks, on both sides: the level scene of the first bridge run as the
// game makes it (LevelSceneBuilder: its ground blocks, anchors, arrival zone and waiting vehicles, the
// bridge controller with its pooled prefabs) with a gap of 200 drivable type 2 links on a pillar joint
// every four links (BridgeStepPeer's constants), built through the controller as a player builds, and
// optionally vehicles standing on the deck; and the same scene made from the same data by Box2D's calls
// alone in a plain b2World (LevelPeer). Links cannot break (the bridge sags a little; a timed step must
// not change its shape) and the vehicles' motors hold their wheels, so the scene comes to rest. Create
// settles both sides for kSettleSteps and checks them made alike (WorldReport) and made as the level
// holds them (LevelWorldCounts).
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/LevelScene/LevelSceneBuilder.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Vehicles/Vehicle.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Physics2D/PhysicsMaterial2D.h"
#include "StandIns/GamePhysics2D/SpringMass.h"
#include "bench/BridgeStepPeer.h"
#include "bench/CheckResult.h"
#include "bench/WorldReport.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace BridgeLevelScene
{
using namespace BridgeStepPeer;

constexpr float kDeckHalfThickness = 0.05f; // world units, the level scene's drivable links'

// The scene's vehicle, as LevelSceneBuilder makes it.
constexpr float kChassisHalfWidth = 0.8f;
constexpr float kChassisHalfHeight = 0.2f;
constexpr float kSuspensionFrequency = 4.0f;
constexpr float kSuspensionDamping = 0.7f;
constexpr float kGroundHalfDepth = 2.0f;
constexpr float kZoneHalfHeight = 3.0f;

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

// The bridge's peer grown into the level: the ground blocks, the arrival zone, the vehicles' bodies and
// wheel joints with their contacts' support after each link's placement, and the deck impulses onto
// the joints.
struct LevelPeer final : PeerBridge, b2ContactListener
{
    std::vector<PeerContact> contacts;
    std::vector<b2Body*> vehicleBodies; // each vehicle's chassis, then its two wheels
    std::vector<Ref<QuarnEngine::Transform>> vehicleTransforms;
    std::vector<b2WheelJoint*> axles;
    b2Fixture* zone = nullptr;

    // The level's objects from the layout, and a vehicle with its chassis centre at each of the given
    // places (world units).
    void Grow(const Brenvik::LevelSceneLayout& layout, const std::vector<b2Vec2>& vehicles)
    {
        world->SetContactListener(this);
        // The game's colliders take their friction from the layout's surface material, none giving 0.
        const float friction = layout.surface ? layout.surface->get_friction() : 0.0f;
        const float span = layout.gapWidth;
        for (const float left : {-layout.groundLength, span})
        {
            b2BodyDef def;
            def.position.Set(left + 0.5f * layout.groundLength, layout.groundTop - kGroundHalfDepth);
            b2PolygonShape box;
            box.SetAsBox(0.5f * layout.groundLength, kGroundHalfDepth);
            world->CreateBody(&def)->CreateFixture(&box, 1.0f)->SetFriction(friction);
        }
        {
            // The game's zone is a trigger: a plain fixture without friction or a material, not a Box2D
            // sensor, whose contacts its collider turns off before the solver sees them (PreSolve).
            b2BodyDef def;
            def.position.Set(span + layout.zoneStart + 0.5f * layout.zoneWidth, kZoneHalfHeight);
            b2PolygonShape box;
            box.SetAsBox(0.5f * layout.zoneWidth, kZoneHalfHeight);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.friction = 0.0f;
            zone = world->CreateBody(&def)->CreateFixture(&fixture);
        }
        for (const b2Body* link : linkBodies)
            const_cast<b2Body*>(link)->GetFixtureList()->SetFriction(friction);
        const float totalMass = layout.chassisMass + 2.0f * layout.wheelMass;
        for (const b2Vec2 centre : vehicles)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = centre;
            b2Body* chassis = world->CreateBody(&def);
            // The box from its four corners and the density as the game's collider has them (the mass
            // over the box's size): Box2D's mass of a polygon so made is a little under SetAsBox's.
            const b2Vec2 corners[] = {{-kChassisHalfWidth, -kChassisHalfHeight},
                                      {kChassisHalfWidth, -kChassisHalfHeight},
                                      {kChassisHalfWidth, kChassisHalfHeight},
                                      {-kChassisHalfWidth, kChassisHalfHeight}};
            b2PolygonShape box;
            box.Set(corners, 4);
            chassis->CreateFixture(&box, layout.chassisMass / ((2.0f * kChassisHalfWidth) * (2.0f * kChassisHalfHeight)))
                ->SetFriction(friction);
            Add(chassis);
            for (const float side : {-1.0f, 1.0f})
            {
                def.position.Set(centre.x + side * Brenvik::LevelSceneBuilder::kWheelOffsetX,
                                 centre.y - Brenvik::LevelSceneBuilder::kWheelDrop);
                b2Body* wheel = world->CreateBody(&def);
                b2CircleShape tyre;
                tyre.m_radius = layout.wheelRadius;
                wheel->CreateFixture(&tyre, layout.wheelMass / (b2_pi * layout.wheelRadius * layout.wheelRadius))
                    ->SetFriction(friction);
                Add(wheel);
                b2WheelJointDef axle;
                axle.Initialize(chassis, wheel, wheel->GetPosition(), b2Vec2(0.0f, 1.0f));
                axle.enableMotor = true;
                axle.motorSpeed = -layout.vehicleSpeed / layout.wheelRadius;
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

    // The bridge's step, then the vehicles' pose writes, as the game's write-back writes a moved body's
    // transform (an asleep body has not moved and is not written).
    void StepWithVehicles()
    {
        Step();
        for (size_t i = 0; i < vehicleBodies.size(); ++i)
        {
            if (!vehicleBodies[i]->IsAwake())
                continue;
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
                const Vector2 along =
                    direction * ((manifold.normal.x * direction.x + manifold.normal.y * direction.y) * push);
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

// What a b2World of the level holds by its data alone: the bridge's bodies (a kinematic body for each
// link with its deck and for each pillar and anchor, a dynamic one without fixtures for each free joint),
// the two ground blocks and the arrival zone (static boxes), and each vehicle's chassis box and two wheel
// circles on wheel joints.
inline WorldCounts LevelWorldCounts(int vehicles)
{
    WorldCounts counts;
    const int anchored = kJointCount / kAnchorSpacing + 1;
    counts.bodies[b2_staticBody] = 3;
    counts.bodies[b2_kinematicBody] = kLinkCount + anchored;
    counts.bodies[b2_dynamicBody] = kJointCount - anchored + 3 * vehicles;
    counts.fixtures[b2Shape::e_polygon] = kLinkCount + 3 + vehicles;
    counts.fixtures[b2Shape::e_circle] = 2 * vehicles;
    counts.joints[e_wheelJoint] = 2 * vehicles;
    counts.jointCount = 2 * vehicles;
    return counts;
}

// A world made as the level holds it: its bodies by type, fixtures by shape and joints by type.
inline void CheckWorldIsLevel(const char* name, b2World& world, int vehicles)
{
    const WorldCounts made = CountWorld(world);
    const WorldCounts level = LevelWorldCounts(vehicles);
    const auto same = [](const auto& x, const auto& y) { return std::equal(std::begin(x), std::end(x), std::begin(y)); };
    if (same(made.bodies, level.bodies) && same(made.fixtures, level.fixtures) && same(made.joints, level.joints) &&
        made.jointCount == level.jointCount && made.sensors == 0)
        return;
    ReportWorld(name, world);
    CheckResult(false, "a world is not made as the level holds it (the report above)");
}

inline void ReportLevel(int vehicles)
{
    const WorldCounts c = LevelWorldCounts(vehicles);
    std::fprintf(stderr, "level: static %d, kinematic %d, dynamic %d; fixtures circle %d, polygon %d; joints %d (wheel %d)\n",
                 c.bodies[b2_staticBody], c.bodies[b2_kinematicBody], c.bodies[b2_dynamicBody],
                 c.fixtures[b2Shape::e_circle], c.fixtures[b2Shape::e_polygon], c.jointCount, c.joints[e_wheelJoint]);
}

struct Options
{
    // Vehicles besides the layout's own (which wait on the near ground), standing on the deck at these
    // model x of their chassis centre.
    std::vector<float> deckStations;
    int32_t waitingVehicles = 1; // the layout's own
};

struct LevelBridge
{
    Brenvik::LevelScene level;
    LevelPeer peer;
    int vehicleCount = 0;

    void Create(const Options& options)
    {
        GameBenchEngine::Start();
        StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        GetTimeManager().SetFixedDeltaTime(kStep);
        Brenvik::LevelSceneLayout layout;
        layout.gapWidth = 2.0f * kLinkLength * kLinkCount;
        layout.vehicleCount = options.waitingVehicles;
        layout.vehicleSpeed = 0.0f; // the motors hold the wheels: the vehicles stand where they are put
        Brenvik::LevelSceneBuilder builder(layout);
        level = builder.Build();
        for (int frame = 0; frame < 3; ++frame)
            PlayerLoop(); // the initialisations
        Ref<Brenvik::BridgeController> controller = level.controller;
        controller->linksCanBreak = false;
        level.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
        for (int i = kAnchorSpacing; i < kJointCount - 1; i += kAnchorSpacing)
            controller->Editing().CreateJoint(false, Vector2{kLinkLength * i, 0.0f})->anchored = true;
        for (int i = 0; i < kLinkCount; ++i)
            controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                    .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::Drivable,
                                    .pointA = Vector2{kLinkLength * i, 0.0f},
                                    .pointB = Vector2{kLinkLength * (i + 1), 0.0f},
                                    .takeMode = true});
        // The peer's vehicles where the game's stand: the layout's where its placements put them, then
        // those on the deck.
        std::vector<b2Vec2> centres;
        for (const Brenvik::LevelObjectPlacement& placement : builder.Placements())
            if (placement.kind == Brenvik::LevelObjectKind::Vehicle)
                centres.emplace_back(placement.position.x, placement.position.y);
        for (size_t i = 0; i < options.deckStations.size(); ++i)
        {
            const b2Vec2 centre(2.0f * options.deckStations[i], kDeckHalfThickness + builder.RideHeight());
            level.vehicles.push_back(builder.MakeVehicle(centre.x, centre.y, static_cast<int32_t>(centres.size()) + 1));
            centres.push_back(centre);
        }
        vehicleCount = static_cast<int>(centres.size());
        level.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
        level.world->ProcessChanges();
        peer.decks = true;
        peer.Create();
        peer.Grow(layout, centres);
        for (int i = 0; i < kSettleSteps; ++i)
        {
            level.stepper->Step();
            peer.StepWithVehicles();
        }
        b2World& subject = *level.world->get_World()->GetNative();
        CheckWorldIsLevel("subject", subject, vehicleCount);
        CheckWorldIsLevel("peer", *peer.world, vehicleCount);
        CheckWorldsAlike(subject, *peer.world);
    }
};
} // namespace BridgeLevelScene
