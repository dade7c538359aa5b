#pragma once
// Box2D's contact listener of one physics scene: each event goes unchanged to the scene's contact
// reports (PhysicsContacts2D). Installed by the scene in its world. Main thread, inside the step.
#include <box2d/b2_world_callbacks.h>

class PhysicsContacts2D;

class WorldContactListener2D final : public b2ContactListener
{
public:
    explicit WorldContactListener2D(PhysicsContacts2D& contacts) : m_Contacts(contacts) {}

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    PhysicsContacts2D& m_Contacts;
};
