#pragma once
// Box2D's contact filter of one physics scene: whether two fixtures may touch. Between two colliders
// the world decides: both enabled, a dynamic body among them (or a sensor, or a kinematic body with
// full kinematic contacts), layers that collide in the settings' matrix, and no ignored pair of the
// scene. Fixtures without a collider (made straight on a body) keep Box2D's own filter data. Installed
// by the scene in its world. Main thread, inside the step; it only reads.
#include <box2d/b2_world_callbacks.h>

class PhysicsScene2D;

class WorldContactFilter2D final : public b2ContactFilter
{
public:
    explicit WorldContactFilter2D(PhysicsScene2D& scene) : m_Scene(scene) {}

    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

    PhysicsScene2D& GetScene() const { return m_Scene; }

private:
    PhysicsScene2D& m_Scene;
};
