/*
 * Ties a set of bodies to its physics events and reports them as events of the whole set.
 * Initialize binds the handlers to the bodies and works out the layer mask that OnTriggerExited
 * filters with; it must run once, from Start or from an earlier direct call. portalContacts holds
 * the set's own fixtures counted as touching a portal, so an exit means the set has left only when
 * that list is empty.
 */
#include "Game/Vehicles/VehicleBodySet.h"

#include "Game/LevelData/LevelNames.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/Vehicle.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MathValueTypes.h"

namespace Brenvik
{
using QuarnEngine::Object;
using Bodies = System::Collections::Generic::List<FarseerRigidbody>;
using Fixtures = System::Collections::Generic::List<GamePhysics::Fixture>;
using TriggerHandler =
    System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>;
using ExitHandler = System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>;
using ResolvedHandler = System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>,
                                       GamePhysics::ContactImpulse>;


void VehicleBodySet::Ctor()
{
    rigidbodies = ScriptRuntime::New<Bodies>();
    portalContacts = ScriptRuntime::New<Fixtures>();
}

void VehicleBodySet::Start()
{
    // A vehicle assigned beforehand is kept; the search up the parents is only the fallback.
    if (!vehicle)
        vehicle = GetComponentInParent<Vehicle>();
    // An earlier direct call has already bound the handlers, and binding them again would report
    // each contact twice.
    if (!m_Initialized)
        Initialize();
}

void VehicleBodySet::OnDisable()
{
    // Emptied without raising PortalUntouched; a set switched on again starts with no contacts.
    portalContacts->Clear();
}

void VehicleBodySet::Initialize()
{
    // Initialize sets this flag but does not test it, so the caller has to.
    m_Initialized = true;
    Ref<System::Array<System::String>> names = System::Array<System::String>::New(1);
    names->Data()[0] = System::String::FromUtf8(LevelNames::kPortalLayer);
    portalLayers = QuarnEngine::LayerMask::GetMask(names);
    for (int32_t i = 0; i < rigidbodies->Count(); ++i)
    {
        // The list may have empty entries; these get no handlers.
        Ref<FarseerRigidbody> body = (*rigidbodies)[i];
        if (!body)
            continue;
        body->CollisionResolved += ResolvedHandler::Bind<&VehicleBodySet::OnBodyCollisionResolved>(this);
        body->TriggerEnter += TriggerHandler::Bind<&VehicleBodySet::OnTriggerEntered>(this);
        body->TriggerExit += ExitHandler::Bind<&VehicleBodySet::OnTriggerExited>(this);
    }
}

int32_t VehicleBodySet::get_kind()
{
    return vehicle ? vehicle->get_kind() : 0;
}

bool VehicleBodySet::IsActive()
{
    return vehicle && vehicle->IsActiveBodies(Ref<VehicleBodySet>(this));
}

bool VehicleBodySet::IsTouchingPortal()
{
    return portalContacts->Count() > 0;
}

Vector2 VehicleBodySet::GetCenterOfMass(ScriptRuntime::Out<float> totalMass)
{
    // Written first, so that the return for an empty list leaves the total defined.
    totalMass = 0.0f;
    if (rigidbodies->Count() == 0)
        return Vector2{};
    Vector2 weighted{};
    float mass = 0.0f;
    for (int32_t i = 0; i < rigidbodies->Count(); ++i)
    {
        Ref<FarseerRigidbody> body = (*rigidbodies)[i];
        if (!body)
            continue;
        const float bodyMass = body->get_mass();
        // Masses 1 at x = 0 and 3 at x = 4 add up to 12 here; divided by the total mass 4, that
        // puts the centre at x = 3.
        weighted = weighted + body->get_worldCenterOfMass() * bodyMass;
        mass += bodyMass;
    }
    totalMass = mass;
    // Massless bodies have no weighted mean: the main body's place stands for the set rather than a
    // division by zero, whose NaN would reach the physics world through the vehicle's impulses.
    if (mass <= 0.0f)
    {
        Ref<FarseerRigidbody> main = (*rigidbodies)[0];
        return main ? main->get_position() : Vector2{};
    }
    return weighted * (1.0f / mass);
}

void VehicleBodySet::OnTriggerExited(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other)
{
    // Only a collider on a layer outside the mask is turned away; a fixture without a collider
    // passes and still ends the contact.
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other);
    if (collider)
    {
        const int32_t layer = collider->get_gameObject()->get_layer();
        // The mask has one bit for each layer, so layer 9 is tested with 512; the & 31 keeps the
        // shift within the 32 bits.
        if ((portalLayers & (1 << (layer & 31))) == 0)
            return;
    }
    // With two own fixtures in a portal, the first exit leaves one entry and stays silent; the
    // second empties the list and raises the event.
    portalContacts->Remove(own);
    if (portalContacts->Count() == 0 && PortalUntouched)
        PortalUntouched->Invoke(Ref<VehicleBodySet>(this));
}

void VehicleBodySet::OnBodyCollisionResolved(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                             Ref<GamePhysics::Contact> contact, GamePhysics::ContactImpulse impulses)
{
    if (BodyCollisionResolved)
        BodyCollisionResolved->Invoke(Ref<VehicleBodySet>(this), FarseerCollider::OfFixture(own), FarseerCollider::OfFixture(other), contact, impulses);
}
} // namespace Brenvik
