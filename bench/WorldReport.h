#pragma once
// What a b2World steps, for the step benchmarks' `--report-worlds`: bodies by type and how many are awake
// (an awake body is solved in an island), those that may not sleep, fixtures by shape with their sensors,
// skin radii and summed friction, joints by type, contacts and how many touch, by the kinds of shape they
// join. Two worlds made alike print the
// same lines but for their state (bodies awake, contacts touching), which CheckWorldsAlike leaves out.
#include "bench/CheckResult.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

// A world's counts as the report prints them.
struct WorldCounts
{
    int bodies[3] = {};
    int awake[3] = {};
    int sleepless = 0;
    int fixtures[4] = {};
    int sensors = 0;
    float radius = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    int joints[11] = {};
    int jointCount = 0;
    int contacts = 0;
    int touching = 0;
    // By the shapes they join, the lower shape type first (circle 0, edge 1, polygon 2, chain 3).
    int contactKinds[4][4] = {};
    int touchingKinds[4][4] = {};
};

inline WorldCounts CountWorld(b2World& world)
{
    WorldCounts counts;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        ++counts.bodies[body->GetType()];
        counts.awake[body->GetType()] += body->IsAwake() ? 1 : 0;
        counts.sleepless += body->IsSleepingAllowed() ? 0 : 1;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            ++counts.fixtures[fixture->GetType()];
            counts.sensors += fixture->IsSensor() ? 1 : 0;
            counts.radius += fixture->GetShape()->m_radius;
            counts.friction += fixture->GetFriction();
            counts.restitution += fixture->GetRestitution();
        }
    }
    for (b2Joint* joint = world.GetJointList(); joint != nullptr; joint = joint->GetNext())
        ++counts.joints[joint->GetType()];
    counts.jointCount = world.GetJointCount();
    counts.contacts = world.GetContactCount();
    for (b2Contact* contact = world.GetContactList(); contact != nullptr; contact = contact->GetNext())
    {
        const int a = contact->GetFixtureA()->GetType();
        const int b = contact->GetFixtureB()->GetType();
        const bool touching = contact->IsTouching();
        counts.touching += touching ? 1 : 0;
        ++counts.contactKinds[std::min(a, b)][std::max(a, b)];
        counts.touchingKinds[std::min(a, b)][std::max(a, b)] += touching ? 1 : 0;
    }
    return counts;
}

inline void ReportWorld(const char* name, b2World& world)
{
    const WorldCounts c = CountWorld(world);
    std::fprintf(stderr, "%s: static %d, kinematic %d (%d awake), dynamic %d (%d awake), never sleeping %d\n", name,
                 c.bodies[b2_staticBody], c.bodies[b2_kinematicBody], c.awake[b2_kinematicBody],
                 c.bodies[b2_dynamicBody], c.awake[b2_dynamicBody], c.sleepless);
    std::fprintf(stderr,
                 "%s: fixtures circle %d, edge %d, polygon %d, chain %d (%d sensors), skin radii %.4f, friction %.3f, "
                 "restitution %.3f\n",
                 name, c.fixtures[b2Shape::e_circle], c.fixtures[b2Shape::e_edge], c.fixtures[b2Shape::e_polygon],
                 c.fixtures[b2Shape::e_chain], c.sensors, c.radius, c.friction, c.restitution);
    std::fprintf(
        stderr,
        "%s: joints %d (revolute %d, prismatic %d, distance %d, wheel %d, weld %d), contacts %d (%d touching)\n", name,
        c.jointCount, c.joints[e_revoluteJoint], c.joints[e_prismaticJoint], c.joints[e_distanceJoint],
        c.joints[e_wheelJoint], c.joints[e_weldJoint], c.contacts, c.touching);
    std::fprintf(stderr,
                 "%s: contacts circle-circle %d (%d touching), circle-polygon %d (%d), polygon-polygon %d (%d), "
                 "with an edge or a chain %d (%d)\n",
                 name, c.contactKinds[b2Shape::e_circle][b2Shape::e_circle],
                 c.touchingKinds[b2Shape::e_circle][b2Shape::e_circle],
                 c.contactKinds[b2Shape::e_circle][b2Shape::e_polygon],
                 c.touchingKinds[b2Shape::e_circle][b2Shape::e_polygon],
                 c.contactKinds[b2Shape::e_polygon][b2Shape::e_polygon],
                 c.touchingKinds[b2Shape::e_polygon][b2Shape::e_polygon],
                 c.contacts - c.contactKinds[0][0] - c.contactKinds[0][2] - c.contactKinds[2][2],
                 c.touching - c.touchingKinds[0][0] - c.touchingKinds[0][2] - c.touchingKinds[2][2]);
}

// A benchmark's check, outside its timing, that its two sides step the same scene: the report's bodies by
// type, fixtures (shapes, sensors, skin radii, friction, restitution) and joints equal, else both reports
// printed and a wrong result. Which bodies are awake and which contacts touch are the scene's state, not
// what it is made of: two sides stepping it by different code reach them a step apart (a wheel a hundredth
// nearer its deck touches it first), so the report shows them and the check leaves them out.
inline void CheckWorldsAlike(b2World& subject, b2World& peer)
{
    const WorldCounts a = CountWorld(subject);
    const WorldCounts b = CountWorld(peer);
    const auto same = [](const auto& x, const auto& y) { return std::equal(std::begin(x), std::end(x), std::begin(y)); };
    // The sums to the places the report prints.
    const auto near = [](float x, float y, float step) { return std::fabs(x - y) < 0.5f * step; };
    if (same(a.bodies, b.bodies) && a.sleepless == b.sleepless && same(a.fixtures, b.fixtures) &&
        a.sensors == b.sensors && near(a.radius, b.radius, 1e-4f) && near(a.friction, b.friction, 1e-3f) &&
        near(a.restitution, b.restitution, 1e-3f) && same(a.joints, b.joints))
        return;
    ReportWorld("subject", subject);
    ReportWorld("peer", peer);
    CheckResult(false, "the subject's world and the peer's are not made alike (the reports above)");
}

// How much a world moves over `steps` calls of `step`: how often a kinematic body was moved by the caller
// (a link placed) and the mean speed of its dynamic bodies. Two sides doing the same physics move alike.
template <class Step> void ReportMotion(const char* name, b2World& world, Step step, int steps)
{
    std::vector<b2Vec2> before;
    int moved = 0;
    double speed = 0.0;
    int samples = 0;
    for (int i = 0; i < steps; ++i)
    {
        before.clear();
        for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
            before.push_back(body->GetPosition());
        step();
        size_t index = 0;
        for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext(), ++index)
        {
            if (body->GetType() == b2_kinematicBody && index < before.size() &&
                (body->GetPosition().x != before[index].x || body->GetPosition().y != before[index].y))
                ++moved;
            if (body->GetType() == b2_dynamicBody)
            {
                speed += body->GetLinearVelocity().Length();
                ++samples;
            }
        }
    }
    std::fprintf(stderr, "%s: %.1f kinematic bodies moved a step, dynamic bodies' mean speed %.4f\n", name,
                 static_cast<double>(moved) / steps, samples > 0 ? speed / samples : 0.0);
}
