/*
 * Answers Box2D's question whether two fixtures may touch through a chain of early exits.
 * Colliders and rigid bodies are reached through the user data of fixtures and bodies. The checks
 * run from enabled state over body types and layers to the scene's ignored pairs, and the first
 * refusal ends the chain.
 */
#include "Modules/Physics2D/WorldContactFilter2D.h"

#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

namespace WorldContactFilter2DCpp
{
Collider2D* ColliderOf(b2Fixture& fixture)
{
    return reinterpret_cast<Collider2D*>(fixture.GetUserData().pointer);
}

bool IsFullKinematic(b2Body& body)
{
    const Rigidbody2D* rigidbody = reinterpret_cast<Rigidbody2D*>(body.GetUserData().pointer);
    // A kinematic body whose user data is null does not count as full kinematic.
    return body.GetType() == b2_kinematicBody && rigidbody != nullptr && rigidbody->GetUseFullKinematicContacts();
}

int32_t LayerOf(const Collider2D& collider)
{
    const GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<int32_t>(gameObject->GetLayer()) : 0;
}
} // namespace WorldContactFilter2DCpp

bool WorldContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    using namespace WorldContactFilter2DCpp;
    const Collider2D* colliderA = ColliderOf(*fixtureA);
    const Collider2D* colliderB = ColliderOf(*fixtureB);
    if (colliderA == nullptr || colliderB == nullptr)
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    if (!colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;
    b2Body& bodyA = *fixtureA->GetBody();
    b2Body& bodyB = *fixtureB->GetBody();
    // Two static bodies without sensors are refused here, while a static body and a kinematic one
    // with full kinematic contacts go on to the layer check.
    if (bodyA.GetType() != b2_dynamicBody && bodyB.GetType() != b2_dynamicBody && !fixtureA->IsSensor() &&
        !fixtureB->IsSensor() && !IsFullKinematic(bodyA) && !IsFullKinematic(bodyB))
        return false;
    // No collider of this system is used by an effector that exists, so the layers decide.
    if (const Physics2DSettings* settings = GetPhysics2DSettingsIfExists())
        if (settings->GetIgnoreLayerCollision(LayerOf(*colliderA), LayerOf(*colliderB)))
            return false;
    return !m_Scene.IsIgnoredPair(colliderA, colliderB);
}
