/*
 * Changes a driving vehicle's speed and force parameters while it touches the zone, and plays a
 * looping sound. Two counts work together: inside holds one visitor per vehicle with the fixtures
 * now touching this zone, while zoneCount on the vehicle counts the zones it is in. The effect
 * starts when zoneCount reaches one and is undone when it returns to zero. Solid and trigger
 * contacts share the same handlers, which are subscribed once the state broadcaster is there.
 */
#include "Game/Hazards/SpeedZone.h"

#include "Game/Hazards/SpeedZoneVisitor.h"
#include "Game/Hazards/ZoneMarker.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace Brenvik
{
namespace
{
using ContactBegin =
    System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>;

using ContactEnd = System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>;
} // namespace

void SpeedZone::Ctor()
{
    inside = ScriptRuntime::New<System::Collections::Generic::List<SpeedZoneVisitor>>();
    StateListenerBehaviour::Ctor();
}

Ref<System::Object> SpeedZone::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> SpeedZone::Initialize()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    body = GetComponent<FarseerRigidbody>();
    Listen(true);
}

void SpeedZone::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    Listen(false);
}

void SpeedZone::Listen(bool listen)
{
    // The body is looked up only after the wait in Initialize, so a zone destroyed earlier has
    // nothing to unsubscribe.
    if (!body)
        return;
    // Bound on the first call and kept, so that Listen(false) removes the same delegates that
    // Listen(true) added.
    if (!m_OnBegin)
    {
        m_OnBegin = ContactBegin::Bind<&SpeedZone::OnCollisionBegin>(this);
        m_OnEnd = ContactEnd::Bind<&SpeedZone::OnContactEnd>(this);
    }
    if (listen)
    {
        Ostrevan::AtomicCallbackList::Subscribe(body->CollisionEnter, m_OnBegin);
        Ostrevan::AtomicCallbackList::Subscribe(body->CollisionExit, m_OnEnd);
        Ostrevan::AtomicCallbackList::Subscribe(body->TriggerEnter, m_OnBegin);
        Ostrevan::AtomicCallbackList::Subscribe(body->TriggerExit, m_OnEnd);
        return;
    }
    Ostrevan::AtomicCallbackList::Unsubscribe(body->CollisionEnter, m_OnBegin);
    Ostrevan::AtomicCallbackList::Unsubscribe(body->CollisionExit, m_OnEnd);
    Ostrevan::AtomicCallbackList::Unsubscribe(body->TriggerEnter, m_OnBegin);
    Ostrevan::AtomicCallbackList::Unsubscribe(body->TriggerExit, m_OnEnd);
}

void SpeedZone::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    inside->Clear();
}

void SpeedZone::OnCollisionBegin(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                 Ref<GamePhysics::Contact>, bool&)
{
    // The contact and its flag are not passed on, so the zone leaves the contact's response
    // unchanged.
    OnContactBegin(own, other);
}

void SpeedZone::OnContactBegin(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture> other)
{
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other);
    Ref<ZoneMarker> marker = collider ? collider->GetComponent<ZoneMarker>() : Ref<ZoneMarker>();
    if (!marker)
        return;
    // Set before the vehicle test, so a marked collider records the touch even when no
    // DrivingVehicle is above it.
    marker->touchedZone = true;
    Ref<Driving::DrivingVehicle> vehicle = collider->GetComponentInParent<Driving::DrivingVehicle>();
    if (!vehicle)
        return;
    // A vehicle that touches with several fixtures keeps a single visitor, and so raises zoneCount
    // only once for this zone.
    for (int32_t i = 0; i < inside->Count(); ++i)
        if ((*inside)[i]->vehicle == vehicle)
        {
            (*inside)[i]->fixtures->Add(other);
            return;
        }
    Ref<SpeedZoneVisitor> visitor = ScriptRuntime::New<SpeedZoneVisitor>();
    visitor->vehicle = vehicle;
    visitor->fixtures->Add(other);
    inside->Add(visitor);
    // The first zone takes the count from 0 to 1 and goes on to apply the effect. A second,
    // overlapping zone makes it 2 and stops here, so the factors are not multiplied in twice.
    if (++vehicle->zoneCount != 1)
        return;
    vehicle->zoneSound->Set(OstrevanAudio::AudioController::Play(System::String::FromUtf8(kLoopSound)), true);
    // OnContactEnd divides by the same fields: with speedFactor 1.5, a speedParameter of 4 becomes
    // 6 here and 6 / 1.5 = 4 on leaving this zone.
    vehicle->speedParameter *= speedFactor;
    vehicle->forceParameter = Vector2{vehicle->forceParameter.x * forceFactor.x, vehicle->forceParameter.y * forceFactor.y};
}

void SpeedZone::OnContactEnd(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture> other)
{
    for (int32_t i = 0; i < inside->Count(); ++i)
    {
        Ref<SpeedZoneVisitor> visitor = (*inside)[i];
        // Remove gives false when this visitor does not hold the fixture. A visitor with other
        // fixtures left is still inside.
        if (!visitor->fixtures->Remove(other) || visitor->fixtures->Count() > 0)
            continue;
        // Stepping the index back keeps the loop from skipping the visitor that moves into the
        // freed place.
        inside->RemoveAt(i--);
        Ref<Driving::DrivingVehicle> vehicle = visitor->vehicle;
        // Compares the count before it is lowered: 2 becomes 1 and returns, since another zone
        // still holds the vehicle; 1 becomes 0 and the effect is undone below.
        if (vehicle->zoneCount-- > 1)
            return;
        if (Ref<OstrevanAudio::AudioObject> sound = vehicle->zoneSound->Get(); sound)
            sound->Stop();
        vehicle->speedParameter /= speedFactor;
        vehicle->forceParameter = Vector2{vehicle->forceParameter.x / forceFactor.x, vehicle->forceParameter.y / forceFactor.y};
    }
}
} // namespace Brenvik
