#pragma once
// What a b2World steps, for the step benchmarks' `--report-worlds`: bodies by type and how many are awake
// (an awake body is solved in an island), those that may not sleep, fixtures by shape with their sensors,
// skin radii and summed friction, joints by type, contacts and how many touch. Two worlds that do the same
// physics print the same lines.
#include <box2d/box2d.h>

#include <cstdio>
#include <vector>

inline void ReportWorld(const char* name, b2World& world)
{
    int bodies[3] = {};
    int awake[3] = {};
    int sleepless = 0;
    int fixtures[4] = {};
    int sensors = 0;
    float radius = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        ++bodies[body->GetType()];
        awake[body->GetType()] += body->IsAwake() ? 1 : 0;
        sleepless += body->IsSleepingAllowed() ? 0 : 1;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            ++fixtures[fixture->GetType()];
            sensors += fixture->IsSensor() ? 1 : 0;
            radius += fixture->GetShape()->m_radius;
            friction += fixture->GetFriction();
            restitution += fixture->GetRestitution();
        }
    }
    int joints[11] = {};
    for (b2Joint* joint = world.GetJointList(); joint != nullptr; joint = joint->GetNext())
        ++joints[joint->GetType()];
    int touching = 0;
    for (b2Contact* contact = world.GetContactList(); contact != nullptr; contact = contact->GetNext())
        touching += contact->IsTouching() ? 1 : 0;
    std::fprintf(stderr, "%s: static %d, kinematic %d (%d awake), dynamic %d (%d awake), never sleeping %d\n", name,
                 bodies[b2_staticBody], bodies[b2_kinematicBody], awake[b2_kinematicBody], bodies[b2_dynamicBody],
                 awake[b2_dynamicBody], sleepless);
    std::fprintf(stderr,
                 "%s: fixtures circle %d, edge %d, polygon %d, chain %d (%d sensors), skin radii %.4f, friction %.3f, "
                 "restitution %.3f\n",
                 name, fixtures[b2Shape::e_circle], fixtures[b2Shape::e_edge], fixtures[b2Shape::e_polygon],
                 fixtures[b2Shape::e_chain], sensors, radius, friction, restitution);
    std::fprintf(
        stderr,
        "%s: joints %d (revolute %d, prismatic %d, distance %d, wheel %d, weld %d), contacts %d (%d touching)\n", name,
        world.GetJointCount(), joints[e_revoluteJoint], joints[e_prismaticJoint], joints[e_distanceJoint],
        joints[e_wheelJoint], joints[e_weldJoint], world.GetContactCount(), touching);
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
