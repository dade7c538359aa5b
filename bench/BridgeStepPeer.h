#pragma once
// The plain peer of the bridge step benchmarks: a bridge of 200 type 2 links on a pillar every four links
// as Box2D bodies in a raw b2World, stepped directly, with the same position writes to transforms as the
// game's world owner, and the link springs, stress smoothing, link placement and joint damping as plain
// loops over arrays; links are placed by the game's rule (moved and woken only past the minimum move). With
// decks, each link body holds the deck fixture of the level scene's drivable links. The vehicle benchmark
// grows it through OnLinkPlaced (called for each link after its placement, as the game's links carry
// vehicles there).
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/GameBenchEngine.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace BridgeStepPeer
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
constexpr float kMinPlacementMove = 0.05f;         // model units, for links that carry no vehicles
constexpr float kDrivableMinPlacementMove = 0.01f; // for drivable links (the ones with decks)

// The peer's bridge: plain arrays, joints in order along x, link i between joints i and i + 1.
struct PeerBridge
{
    virtual ~PeerBridge() = default;
    // Called before the world steps (the vehicle benchmark sets its springs there, as the game's layer does).
    virtual void BeforeWorldStep() {}
    // Called for each link after it was placed, with its first joint (model units) and its joint distance.
    virtual void OnLinkPlaced(int, Vector2, Vector2) {}
    // A deck fixture on each link body (a box along the link, as the drivable link prefab has).
    bool decks = false;

    std::unique_ptr<b2World> world;
    std::vector<b2Body*> jointBodies;
    std::vector<b2Body*> linkBodies;
    std::vector<Ref<QuarnEngine::Transform>> transforms; // joints, then links
    std::vector<float> jointMass;
    std::vector<bool> anchored;
    std::vector<Vector2> velocity; // model units
    // Velocity changes the solver's contact impulses gave the joints during the world's step, added after
    // their damping step (the game's BridgeJoint.pendingVelocity).
    std::vector<Vector2> pendingVelocity;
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
            def.userData.pointer = static_cast<uintptr_t>(i) + 1; // the link's index + 1; 0 for every other body
            linkBodies.push_back(world->CreateBody(&def));
            if (decks)
            {
                b2PolygonShape deck;
                deck.SetAsBox(kLinkLength, 0.05f, b2Vec2(kLinkLength, 0.0f), 0.0f);
                linkBodies.back()->CreateFixture(&deck, 1.0f)->SetFriction(0.0f); // the game's deck has no material
            }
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
        pendingVelocity.assign(kJointCount, Vector2{});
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
        const float minMove = decks ? kDrivableMinPlacementMove : kMinPlacementMove;
        if (!force && movedA.x * movedA.x + movedA.y * movedA.y < minMove * minMove &&
            movedB.x * movedB.x + movedB.y * movedB.y < minMove * minMove)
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
        BeforeWorldStep();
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
            OnLinkPlaced(i, a, delta);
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
            const Vector2 kept = next + pendingVelocity[i];
            pendingVelocity[i] = Vector2{};
            jointBodies[i]->SetLinearVelocity(b2Vec2(2.0f * kept.x, 2.0f * kept.y));
            // The joints after this one see its new velocity, as the game's joints read their neighbours'
            // bodies one after the other.
            velocity[i] = kept;
        }
    }
};

} // namespace BridgeStepPeer
