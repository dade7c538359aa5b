#pragma once
// PhysicsContacts2D: the contact reports of one physics scene. It counts the scene's steps and
// receives Box2D's four contact events from the scene's listener; no record is kept of them, as no
// component of this library owns a fixture that reports. Main thread (Box2D calls it from inside the
// step).
#include <cstdint>

class PhysicsScene2D;
class b2Contact;
struct b2ContactImpulse;
struct b2Manifold;

class PhysicsContacts2D
{
public:
    explicit PhysicsContacts2D(PhysicsScene2D& scene) : m_Scene(scene) {}

    void IncrementStepCount() { ++m_StepCount; }
    uint32_t GetStepCount() const { return m_StepCount; }

    void BeginContact(b2Contact* contact) {}
    void EndContact(b2Contact* contact) {}
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {}
    // Delivers the step's collision and trigger reports (callbacks only when sendCallbacks).
    void ProcessContacts(bool sendCallbacks) {}

    PhysicsScene2D& GetScene() const { return m_Scene; }

private:
    PhysicsScene2D& m_Scene;
    uint32_t m_StepCount = 0;
};
