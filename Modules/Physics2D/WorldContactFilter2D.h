#pragma once
// Box2D's contact filter of one physics scene: whether two fixtures may touch. Fixtures carry Box2D's
// own filter data (category, mask, group), which decide. Installed by the scene in its world. Main
// thread, inside the step.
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
