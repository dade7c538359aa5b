#pragma once
// VehicleBodySet: one copy of a vehicle's rigid bodies, on a child object of the vehicle; body 0 is the
// main body. It tells the vehicle when it first touches a portal and when it touches none any more,
// destroys the vehicle when it touches a portal of another pair during a passage, relays its bodies'
// resolved collisions and computes the set's centre of mass. Main thread only.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class FarseerCollider;
class FarseerRigidbody;
class Portal;
class Vehicle;

class VehicleBodySet;
using BodySetPortalCallback = System::Action<Ref<VehicleBodySet>, Ref<Portal>>;
using BodySetCallback = System::Action<Ref<VehicleBodySet>>;
using BodyCollisionCallback = System::Action<Ref<VehicleBodySet>, Ref<FarseerCollider>, Ref<FarseerCollider>,
                                             Ref<GamePhysics::Contact>, GamePhysics::ContactImpulse>;

class VehicleBodySet final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(VehicleBodySet, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    void Start();
    void OnDisable();
    void Initialize();

    int32_t get_kind();
    bool IsActive();
    Ref<Vehicle> get_vehicle() { return vehicle; }
    bool IsTouchingPortal();
    // The mass-weighted mean of the bodies' world centres of mass and the total mass; (0, 0) and 0 without
    // bodies, and the main body's position when the masses add up to nothing.
    Vector2 GetCenterOfMass(ScriptRuntime::Out<float> totalMass);

    void OnTriggerEntered(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                          Ref<GamePhysics::Contact> contact, bool& accept);
    void OnTriggerExited(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other);
    void OnBodyCollisionResolved(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                 Ref<GamePhysics::Contact> contact, GamePhysics::ContactImpulse impulses);
    // Raises PortalTouched when the set touched no portal before; the fixture is then counted as touching.
    void TouchPortal(Ref<GamePhysics::Fixture> own, Ref<Portal> touched);

    SCRIPT_EVENT(PortalTouched, BodySetPortalCallback)
    SCRIPT_EVENT(PortalUntouched, BodySetCallback)
    SCRIPT_EVENT(BodyCollisionResolved, BodyCollisionCallback)
    Ref<Vehicle> vehicle;
    Ref<System::Collections::Generic::List<FarseerRigidbody>> rigidbodies;
    Ref<System::Collections::Generic::List<GamePhysics::Fixture>> portalContacts;
    int32_t portalLayers = 0;

private:
    // Private, so that a copy of the set (a portal clone) is not taken for initialised: its own bodies
    // still need their handlers.
    bool m_Initialized = false;
};
} // namespace Brenvik
