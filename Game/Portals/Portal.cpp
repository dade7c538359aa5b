/*
 * Pairs portals by number and maps points, directions, angles and scales from one mouth to the
 * other. StartPortal enters a portal into the static list after its wait and OnDestroy takes it
 * out; FindPartner searches that list at each call, so no partner reference is kept. The mapping
 * methods get their partner through RequirePartner and hand the argument back unchanged when there
 * is none. Vehicles inside are tracked per portal, while the pair numbers used go into one set
 * shared by all portals.
 */
#include "Game/Portals/Portal.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/GameUtility.h"
#include "Game/Vehicles/Vehicle.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
using QuarnEngine::Object;
using Portals = System::Collections::Generic::List<Portal>;
using PairSet = System::Collections::Generic::HashSet<int32_t>;
using Vehicles = System::Collections::Generic::List<Vehicle>;

namespace PortalDetail
{
constexpr int32_t kVehicleCapacity = 4;
} // namespace PortalDetail

Ref<PairSet> Portal::get_activePairs()
{
    if (!activePairs)
        activePairs = ScriptRuntime::New<PairSet>();
    return activePairs;
}

Ref<Portals> Portal::get_portals()
{
    if (!portals)
        portals = ScriptRuntime::New<Portals>();
    return portals;
}

void Portal::Ctor()
{
    vehicles = ScriptRuntime::New<Vehicles>(PortalDetail::kVehicleCapacity);
    StateListenerBehaviour::Ctor();
}

Ref<System::Object> Portal::OnInitialize()
{
    return StartPortal();
}

Ref<System::Collections::IEnumerator> Portal::StartPortal()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    if (!get_portals()->Contains(Ref<Portal>(this)))
        portals->Add(Ref<Portal>(this));
    started = true;
    body = GetComponent<FarseerRigidbody>();
    // Raised last, so a listener finds the portal listed, marked as started and with body looked
    // up.
    if (PortalRegistered)
        PortalRegistered->Invoke(Ref<Portal>(this));
}

void Portal::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    // A portal destroyed before StartPortal got past its wait was neither listed nor announced, so
    // there is nothing to undo.
    if (!started)
        return;
    started = false;
    get_portals()->Remove(Ref<Portal>(this));
    if (PortalUnregistered)
        PortalUnregistered->Invoke(Ref<Portal>(this));
}

void Portal::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    vehicles->Clear();
    NotifyChanged();
}

void Portal::OnStateEvent2(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent2(previous, state);
    // The run's statistics, shown in the first overlay, read the number of pairs used.
    if (state != LevelState::kOverlayOne)
        get_activePairs()->Clear();
}

Ref<Portal> Portal::FindPartner()
{
    Ref<Portals> all = get_portals();
    for (int32_t i = 0; i < all->Count(); ++i)
    {
        Ref<Portal> candidate = (*all)[i];
        if (candidate.Get() != this && candidate && candidate->pairNumber == pairNumber)
            return candidate;
    }
    return nullptr;
}

Ref<Portal> Portal::RequirePartner()
{
    // The search runs again even after the report, so a partner that starts later is still found.
    Ref<Portal> partner = FindPartner();
    if (!partner && !loneReported)
    {
        // A lone portal is a level fault, but one the run survives: it maps to itself and starts no
        // passage, and saying so once keeps the log readable.
        loneReported = true;
        QuarnEngine::Debug::LogError(System::String::FromUtf8("The portal has no partner of its pair number"),
                                     Ref<QuarnEngine::Object>(this));
    }
    return partner;
}

void Portal::AddVehicle(Ref<Vehicle> vehicle)
{
    if (!vehicles->Contains(vehicle))
        vehicles->Add(vehicle);
    // RemoveVehicle leaves the number in the set, which records the pairs used during the run, not
    // those occupied now.
    get_activePairs()->Add(pairNumber);
    NotifyChanged();
}

void Portal::RemoveVehicle(Ref<Vehicle> vehicle)
{
    vehicles->Remove(vehicle);
    NotifyChanged();
}

bool Portal::HasVehicles()
{
    return vehicles->Count() > 0;
}

// Takes the value into this portal's frame, flips local x and reads the result in the partner's
// frame. With both portals unrotated and unscaled, this one at (0, 0) and the partner at (10, 0),
// the point (-1, 2) becomes local (1, 2) and comes out at (11, 2).
Vector2 Portal::MapThrough(Ref<Portal> partner, Vector2 value, bool isPoint)
{
    if (!partner)
        return value;
    Ref<QuarnEngine::Transform> own = get_transform();
    Ref<QuarnEngine::Transform> other = partner->get_transform();
    const Vector3 world{value.x, value.y, 0.0f};
    Vector3 local = isPoint ? own->InverseTransformPoint(world) : own->InverseTransformDirection(world);
    local.x = -local.x;
    local.z = 0.0f;
    const Vector3 mapped = isPoint ? other->TransformPoint(local) : other->TransformDirection(local);
    return Vector2{mapped.x, mapped.y};
}

Vector2 Portal::MapDirection(Vector2 direction)
{
    return MapThrough(RequirePartner(), direction, false);
}

Vector2 Portal::MapPoint(Vector2 point)
{
    return MapThrough(RequirePartner(), point, true);
}

Vector2 Portal::MapDirectionFromPartner(Vector2 direction)
{
    Ref<Portal> partner = RequirePartner();
    // The partner maps through its own partner search, which leads back to this portal when
    // exactly two portals share the number.
    return partner ? partner->MapDirection(direction) : direction;
}

Vector2 Portal::MapPointFromPartner(Vector2 point)
{
    Ref<Portal> partner = RequirePartner();
    return partner ? partner->MapPoint(point) : point;
}

// A mirror reverses the sense of rotation, so the angle relative to this portal is negated before
// the partner's is added. With a = b = 1, e = 30 and f = 90, an angle of 50 gives x = 20, y = -20
// and the result 70. With a = -1 instead, x is 80 and then 100, y is 80 and the result 170. The
// result is not wrapped into a fixed range.
float Portal::MapAngle(float degrees)
{
    Ref<Portal> partner = RequirePartner();
    if (!partner)
        return degrees;
    const float a = GameUtility::MirrorSign(get_transform());
    const float b = GameUtility::MirrorSign(partner->get_transform());
    const float e = get_transform()->get_eulerAngles().z;
    const float f = partner->get_transform()->get_rotation().get_eulerAngles().z;
    float x = degrees - a * e;
    if (a < 0.0f)
        x = 180.0f - x;
    float y = a * b < 0.0f ? 180.0f - x : -x;
    y += f;
    return b < 0.0f ? 180.0f - y : y;
}

bool Portal::SameOrientation()
{
    Ref<Portal> partner = RequirePartner();
    if (!partner)
        return true;
    return GameUtility::MirrorSign(get_transform()) * GameUtility::MirrorSign(partner->get_transform()) > 0.0f;
}

float Portal::MapScaleX(float x)
{
    Ref<Portal> partner = RequirePartner();
    if (!partner)
        return x;
    // Both signs are 1 or -1, so portals of equal sign turn a scale of 2 into -2 and portals of
    // opposite sign leave it at 2.
    return -(GameUtility::MirrorSign(get_transform()) / GameUtility::MirrorSign(partner->get_transform())) * x;
}

Portal::ExitPlane Portal::GetExitPlane()
{
    Ref<QuarnEngine::Transform> own = get_transform();
    Vector3 point = own->TransformPoint(Vector3{exitPoint.x, exitPoint.y, 0.0f});
    point.z = 0.0f;
    return ExitPlane{point, own->get_right()};
}
} // namespace Brenvik
