// The portal half of Vehicle and of its body set: a passage through a portal pair. While the active
// set crosses the entry portal a clone set stands at the partner, mirrored through the pair, and follows
// it step by step; once the centre of mass has crossed, the two swap roles. Collisions the clone meets
// are replayed onto the active set after the step, so an obstacle behind the exit acts on the vehicle.
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Portals/CloneCopy.h"
#include "Game/Portals/Portal.h"
#include "Game/Portals/PortalSettings.h"
#include "Game/Simulation/ContainerRegistry.h"
#include "Game/Simulation/GameUtility.h"
#include "Game/Vehicles/LevelStatisticsRecorder.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>
#include <string>

namespace Brenvik
{
using QuarnEngine::Object;
using QuarnEngine::Vector3;

namespace VehicleTransitDetail
{
// Vehicles of this kind never pass through portals.
constexpr int32_t kPortalBlindKind = 3;
// Angle between the mouth's right axis and the direction from the mouth to the centre of mass.
// With right (1, 0), a centre offset by (1, 1) gives 45 and has crossed, while (-1, 1) gives 135
// and has not. The test is strict, so exactly 90 still counts as not crossed.
constexpr float kCrossingAngle = 90.0f;

// One index names the same part in the active set and in the clone, so the rigidbody lists of both
// sets must keep the same order.
Ref<FarseerRigidbody> BodyOf(const Ref<VehicleBodySet>& set, int32_t index)
{
    return (*set->rigidbodies)[index];
}
} // namespace VehicleTransitDetail
using namespace VehicleTransitDetail;

void Vehicle::SubscribePortalHandlers(Ref<VehicleBodySet> set, bool subscribe)
{
    if (!set)
        return;
    // The delegates are made once and kept, so each later removal passes the same handlers that
    // were added.
    if (!m_OnPortalTouched)
    {
        m_OnPortalTouched = System::Action<Ref<VehicleBodySet>, Ref<Portal>>::Bind<&Vehicle::OnPortalTouched>(this);
        m_OnPortalUntouched = System::Action<Ref<VehicleBodySet>>::Bind<&Vehicle::OnPortalUntouched>(this);
    }
    // The behaviour base may enable a component more than once while it starts: taking the handlers
    // off first keeps them on the set once.
    set->remove_PortalTouched(m_OnPortalTouched);
    set->remove_PortalUntouched(m_OnPortalUntouched);
    if (subscribe)
    {
        set->add_PortalTouched(m_OnPortalTouched);
        set->add_PortalUntouched(m_OnPortalUntouched);
    }
}

// Works on whatever portal holds at the call, so it must be set before adding and not yet cleared
// when removing. A swap only replaces portal by its partner, so the removal still reaches both
// mouths.
void Vehicle::RegisterWithPortals(bool add)
{
    if (!portal)
        return;
    Ref<Portal> partner = portal->FindPartner();
    if (add)
    {
        portal->AddVehicle(Ref<Vehicle>(this));
        if (partner)
            partner->AddVehicle(Ref<Vehicle>(this));
        return;
    }
    portal->RemoveVehicle(Ref<Vehicle>(this));
    if (partner)
        partner->RemoveVehicle(Ref<Vehicle>(this));
}

Ref<Portal> Vehicle::GetPortalFor(Ref<VehicleBodySet> set)
{
    // The clone stands at the other mouth of the pair.
    if (portal && HasClone() && set.Get() == clone.Get())
        return portal->FindPartner();
    return portal;
}

// Only notes the request: the clone is made in the next OnSimulationStep, not inside the touch
// event. Until then entering turns away further touches, and afterwards the existing clone does.
void Vehicle::OnPortalTouched(Ref<VehicleBodySet> set, Ref<Portal> touched)
{
    if (!IsActiveBodies(set) || entering)
        return;
    if (HasClone() || kind == kPortalBlindKind || !touched)
        return;
    // A lone portal leads nowhere: the vehicle drives through its trigger as through empty space.
    if (!touched->RequirePartner())
        return;
    portal = touched;
    entering = true;
    RegisterWithPortals(true);
    portalPair = touched->pairNumber;
}

// The transit ends only when neither set touches a portal: an event from one set is ignored while
// the other still has contact. The portals let go of the vehicle at once, but the clone stays
// until the next step runs EndTransit.
void Vehicle::OnPortalUntouched(Ref<VehicleBodySet> set)
{
    if (leaving || !HasClone())
        return;
    if (IsActiveBodies(set) && clone->IsTouchingPortal())
        return;
    if (set.Get() == clone.Get() && bodies->IsTouchingPortal())
        return;
    leaving = true;
    RegisterWithPortals(false);
}

void Vehicle::OnSimulationStep()
{
    if (leaving)
    {
        leaving = false;
        EndTransit();
    }
    if (entering)
    {
        entering = false;
        mirrored = false;
        StartTransit();
    }
    if (HasClone())
    {
        // Replayed before the poses are synced, so the velocity the active set gains reaches the
        // clone in this same step, and before a swap, because the impulses are mapped through the
        // portal that was current when they were recorded.
        if (pendingImpulses)
            pendingImpulses->Invoke();
        ForEachBody(&Vehicle::SyncBodyPose);
        const Vector2 centre = GetCenterOfMass();
        Ref<QuarnEngine::Transform> mouth = portal->get_transform();
        const Vector3 position = mouth->get_position();
        const Vector3 right = mouth->get_right();
        const Vector2 towards = (centre - Vector2{position.x, position.y}).get_normalized();
        if (std::fabs(GameUtility::SignedAngle(towards, Vector2{right.x, right.y})) < kCrossingAngle)
        {
            SwapToClone();
            if (ActiveBodiesChanged)
                ActiveBodiesChanged->Invoke();
        }
    }
    // Cleared without a clone too, so impulses left from an ended transit cannot act in a later
    // one.
    pendingImpulses = nullptr;
}

void Vehicle::StartTransit()
{
    if (!portal)
        return;
    // The clone needs the opposite mirror sign when both portals have the same orientation, and
    // the same sign otherwise. For an active sign of 1 and equal orientation, -1 > 0 is false, so
    // a set with a negative sign is looked for.
    const float activeSign = GameUtility::MirrorSign(bodies->get_transform());
    const bool same = portal->SameOrientation();
    const bool wantPositive = (same ? -activeSign : activeSign) > 0.0f;
    clone = nullptr;
    // Sets from earlier transits stay in bodySets and are reused; a new one is made only when none
    // but the active set has the wanted sign. Of several matches the last one wins.
    for (int32_t i = 0; i < bodySets->Count(); ++i)
    {
        Ref<VehicleBodySet> set = (*bodySets)[i];
        if (set.Get() != bodies.Get() && (GameUtility::MirrorSign(set->get_transform()) > 0.0f) == wantPositive)
            clone = set;
    }
    bool created = false;
    if (!clone)
    {
        Ref<QuarnEngine::GameObject> copy = CreateClone(same ? 1.0f : -1.0f);
        clone = copy->GetComponentInChildren<VehicleBodySet>(true);
        bodySets->Add(clone);
        created = true;
    }
    // A reused set was switched off where its last transit ended, so it is moved to the mirrored
    // pose before it is activated.
    if (!clone->get_gameObject()->get_activeSelf())
    {
        if (!created)
            ForEachBody(&Vehicle::SyncBodyPose);
        CloneCopy::CopyComponents(bodies->get_gameObject(), clone->get_gameObject());
        clone->get_gameObject()->SetActive(true);
    }
    if (PortalEntered)
        PortalEntered->Invoke(portal);
    // The first pose for a newly made clone; for a reused one it repeats the sync after the
    // component copy and the PortalEntered listeners.
    ForEachBody(&Vehicle::SyncBodyPose);
    // The clone's touches are ignored by OnPortalTouched, which takes the active set only, but its
    // untouch is needed to find the end of the transit.
    SubscribePortalHandlers(clone, true);
    SubscribeCloneCollisions(true);
}

// A positive side adds a half turn about the y axis to the source's local rotation, any other side
// adds none. StartTransit asks for the turn when the portals have the same orientation.
Ref<QuarnEngine::GameObject> Vehicle::CreateClone(float side)
{
    Ref<QuarnEngine::GameObject> source = bodies->get_gameObject();
    const QuarnEngine::Quaternion turn =
        QuarnEngine::Quaternion::AngleAxis(side > 0.0f ? 180.0f : 0.0f, Vector3{0.0f, 1.0f, 0.0f});
    const QuarnEngine::Quaternion rotation = source->get_transform()->get_localRotation() * turn;
    const std::string name = "Bodies " + std::to_string(bodySets->Count());
    // Made inactive, so StartTransit can copy the components over before it switches the clone on.
    Ref<QuarnEngine::GameObject> copy = ContainerRegistry::InstantiateUnder(
        source, get_transform(), ContainerRegistry::OptionalPosition(), ContainerRegistry::OptionalRotation::Of(rotation),
        ContainerRegistry::OptionalScale(), System::String::FromUtf8(name.c_str()), ContainerRegistry::kInactive);
    copy->get_transform()->set_localPosition(Vector3{});
    return copy;
}

void Vehicle::EndTransit()
{
    if (!HasClone())
        return;
    // The handlers come off before the deactivation, so nothing it raises on the clone gets back
    // into the vehicle. After a swap the clone is the set left behind at the entry.
    SubscribePortalHandlers(clone, false);
    SubscribeCloneCollisions(false);
    clone->get_gameObject()->SetActive(false);
    if (PortalLeft)
        PortalLeft->Invoke(portal);
    // An odd number of swaps leaves mirrored true. A vehicle that went through and backed out
    // again has swapped twice and is not recorded.
    if (mirrored && kind == 0 && portal)
        LevelStatisticsRecorder::RecordPair(this, portal, portal->FindPartner()); // the exit it left, then the entry
    // Cleared last, because the listeners and the recorder above still need the portal. The set
    // itself stays in bodySets for the next transit.
    clone = nullptr;
    portal = nullptr;
}

// The order matters: velocities are mapped from the old active set through the old portal, so that
// comes before both are exchanged. The collision handler is taken off the old clone before the
// swap and put on the new one after it, since the subscription works on whatever clone holds.
void Vehicle::SwapToClone()
{
    if (!HasClone())
        return;
    mirrored = !mirrored;
    ForEachBody(&Vehicle::SyncBodyVelocity);
    SubscribeCloneCollisions(false);
    std::swap(bodies, clone);
    SubscribeCloneCollisions(true);
    // portal is the mouth at which the active set stands, so from here on the mapping runs from
    // the exit back to the entry.
    portal = portal->FindPartner();
    NotifyChanged();
}

// The count comes from the active set, so the clone must have at least as many bodies.
void Vehicle::ForEachBody(void (Vehicle::*step)(int32_t))
{
    const int32_t count = bodies->rigidbodies->Count();
    for (int32_t i = 0; i < count; ++i)
        (this->*step)(i);
}

void Vehicle::SyncBodyPose(int32_t index)
{
    Ref<FarseerRigidbody> from = BodyOf(bodies, index);
    Ref<FarseerRigidbody> to = BodyOf(clone, index);
    // The rotation is written to a body only: an inactive clone's bodies are made first.
    to->EnsureBody();
    to->set_rotation(portal->MapAngle(from->get_rotation()));
    to->set_position(portal->MapPoint(from->get_position()));
    to->set_velocity(portal->MapDirection(from->get_velocity()));
    to->set_angularVelocity(from->get_angularVelocity());
}

// Gives the clone its velocity just before it becomes the active set; the pose was already synced
// earlier in the step.
void Vehicle::SyncBodyVelocity(int32_t index)
{
    Ref<FarseerRigidbody> from = BodyOf(bodies, index);
    Ref<FarseerRigidbody> to = BodyOf(clone, index);
    Vector2 velocity = portal->MapDirection(from->get_velocity());
    const float least = PortalSettings::MinExitSpeed();
    // Only an upward exit is sped up. With a least speed of 5, (0.6, 0.8) has length 1 and becomes
    // (3, 4), while (0.6, -0.8) stays as it is. A zero velocity fails the first test, so it is
    // never normalized.
    if (velocity.y > 0.0f && velocity.get_magnitude() < least)
        velocity = velocity.get_normalized() * least;
    to->set_velocity(velocity);
    to->set_angularVelocity(from->get_angularVelocity());
}

void Vehicle::SubscribeCloneCollisions(bool subscribe)
{
    if (!HasClone())
        return;
    if (!m_OnCloneCollision)
        m_OnCloneCollision = BodyCollisionCallback::Bind<&Vehicle::OnCloneCollisionResolved>(this);
    clone->remove_BodyCollisionResolved(m_OnCloneCollision);
    if (subscribe)
        clone->add_BodyCollisionResolved(m_OnCloneCollision);
}

// Queues what the clone's contact did, for replay on the active body of the same index. The next
// SyncBodyPose overwrites the clone's own velocity, so the hit lasts only through this replay.
void Vehicle::OnCloneCollisionResolved(Ref<VehicleBodySet> set, Ref<FarseerCollider> own, Ref<FarseerCollider>,
                                       Ref<GamePhysics::Contact> contact, GamePhysics::ContactImpulse impulses)
{
    if (!HasClone() || set.Get() != clone.Get() || !own || !contact)
        return;
    // A collider whose body is not in the clone's list gives a negative index and has no
    // counterpart to push.
    const int32_t index = clone->rigidbodies->IndexOf(own->get_rigidbody());
    if (index < 0)
        return;
    // The normal points from the contact's first fixture to its second: the own body is pushed against
    // it when it is the first.
    const bool ownFirst = contact->get_FixtureA().Get() == own->get_fixture().Get();
    const Vector2 normal{impulses.normalX, impulses.normalY};
    const float normalImpulses[2] = {impulses.normalImpulse0, impulses.normalImpulse1};
    for (int32_t i = 0; i < impulses.count && i < 2; ++i)
    {
        // With normal (0, 1) and impulse 3 the own body gets (0, -3) as the first fixture and (0,
        // 3) as the second.
        const Vector2 impulse = normal * normalImpulses[i] * (ownFirst ? -1.0f : 1.0f);
        const Vector2 point = contact->GetWorldPoint(i);
        Ref<Vehicle> self(this);
        Ref<System::Action<>> replay = System::Action<>::FromLambda(
            [self, index, impulse, point] { self->ApplyImpulseFromClone(index, impulse, point); });
        // Impulse and point are stored as they are at the clone's mouth; ApplyImpulseFromClone
        // maps them back when the queue is invoked.
        pendingImpulses += replay;
    }
}

// The inverse of the mapping in SyncBodyPose: from the partner's side back to the active set's.
// The index was taken from the clone's list, so it is checked against the active one.
void Vehicle::ApplyImpulseFromClone(int32_t index, Vector2 impulse, Vector2 point)
{
    if (!portal || index >= bodies->rigidbodies->Count())
        return;
    BodyOf(bodies, index)->AddLinearImpulseAtPosition(portal->MapDirectionFromPartner(impulse),
                                                      portal->MapPointFromPartner(point));
}

// The body set's portal touches: a trigger of a portal layer touched.
void VehicleBodySet::OnTriggerEntered(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                      Ref<GamePhysics::Contact>, bool& accept)
{
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other);
    if (!collider)
        return;
    const int32_t layer = collider->get_gameObject()->get_layer();
    // portalLayers holds one bit per layer: layer 9 tests bit 512. The mask by 31 keeps the shift
    // within the width of the integer.
    if ((portalLayers & (1 << (layer & 31))) == 0)
        return;
    Ref<Portal> touched = collider->GetComponentInChildren<Portal>();
    if (!touched)
        return;
    // A vehicle already tied to a pair is destroyed when it touches a portal of another pair, and
    // the contact is refused and not recorded. Without a pair, or with the same one, the touch
    // goes on.
    if (vehicle)
        if (const std::optional<int32_t> pair = vehicle->GetPortalPair(); pair && *pair != touched->pairNumber)
        {
            vehicle->Destroy(DestroyInfo::Of(DestroyInfo::kWrongPortal));
            accept = false;
            return;
        }
    TouchPortal(own, touched);
}

void VehicleBodySet::TouchPortal(Ref<GamePhysics::Fixture> own, Ref<Portal> touched)
{
    // Raised only while no contact is listed, before this one is added, so a vehicle whose
    // fixtures enter one after another reports a single touch.
    if (portalContacts->Count() == 0 && PortalTouched)
        PortalTouched->Invoke(Ref<VehicleBodySet>(this), touched);
    if (!portalContacts->Contains(own))
        portalContacts->Add(own);
}
} // namespace Brenvik
