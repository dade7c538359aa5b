/*
 * Turns contacts reported by the surface's own rigid body into new velocities for the vehicle that
 * touched it. Awake subscribes OnContactBegin, which finds the vehicle behind the other fixture
 * and hands it to TryBounce; there the kind, the cool-down, a filtered ray and the impact speed
 * must pass in turn before a velocity is written. The dictionary of last bounces is shared by
 * TryBounce, which fills it, and the state event, which empties it. ownFixture carries the touched
 * fixture from TryBounce to the ray's filter.
 */
#include "Game/Hazards/BounceSurface.h"

#include "Game/LevelData/VehicleKinds.h"
#include "Game/Vehicles/LevelStatisticsRecorder.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"

#include <cmath>

namespace Brenvik
{
namespace BounceSurfaceDetail
{
// Lengthens the ray past the contact point, so that it reaches into the surface instead of ending
// on its edge: a contact 2 units away is probed with a ray of 2.1.
constexpr float kRayOvershoot = 0.1f;
constexpr int32_t kEveryLayer = 0x7fffffff;
// A starting size only; the dictionary grows when more vehicles bounce.
constexpr int32_t kBounceCapacity = 10;
using ContactBegin =
    System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>;

float Dot(Vector2 a, Vector2 b)
{
    return a.x * b.x + a.y * b.y;
}

// Without a stepper the time reads 0, and a stepper is not created just to ask for it.
float SimulatedTime()
{
    return SimulationStepper::DoesInstanceExist() ? SimulationStepper::get_Instance()->get_SimulatedTime() : 0.0f;
}
} // namespace BounceSurfaceDetail

void BounceSurface::Ctor()
{
    allowedKinds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    lastBounce = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, float>>(
        BounceSurfaceDetail::kBounceCapacity);
    StateListenerBehaviour::Ctor();
}

void BounceSurface::Awake()
{
    StateListenerBehaviour::Awake();
    body = GetComponent<FarseerRigidbody>();
    if (!body)
        return;
    // Kept in a member because OnDestroy has to unsubscribe the same handler. It stays null when
    // there is no body, which OnDestroy tests for.
    m_OnContactBegin = BounceSurfaceDetail::ContactBegin::Bind<&BounceSurface::OnContactBegin>(this);
    Ostrevan::AtomicCallbackList::Subscribe(body->CollisionEnter, m_OnContactBegin);
}

void BounceSurface::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    if (body && m_OnContactBegin)
        Ostrevan::AtomicCallbackList::Unsubscribe(body->CollisionEnter, m_OnContactBegin);
}

void BounceSurface::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    // A bounce from before the state change would otherwise still hold off the first one after it.
    lastBounce->Clear();
}

bool BounceSurface::IsOwnFixture(Ref<GamePhysics::Fixture> fixture, Vector2, Vector2)
{
    return fixture == ownFixture;
}

// The unnamed last parameter is left as it came, so this handler does not decide whether the
// contact stays enabled.
void BounceSurface::OnContactBegin(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                   Ref<GamePhysics::Contact> contact, bool&)
{
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other);
    if (!collider)
    {
        // Raising here would unwind through the physics step.
        if (!m_ForeignLogged)
            QuarnEngine::Debug::LogError(
                Ref<System::Object>(System::String::FromUtf8(
                    "BounceSurface: a contact with a fixture no game collider owns is ignored")),
                Ref<QuarnEngine::Object>(get_gameObject()));
        // Never reset, so the error appears once in the life of this component, not once per level
        // state.
        m_ForeignLogged = true;
        return;
    }
    Ref<Vehicle> entity = collider->GetComponentInParent<Vehicle>();
    if (entity)
        TryBounce(entity, own, contact->GetWorldPoint(0));
}

float BounceSurface::OutputSpeed(float impactSpeed)
{
    // With minSpeed 10, maxInputSpeed 50 and maxOutputSpeed 90, an impact of 30 lies halfway and
    // gives 50, while an impact of 80 is clamped to 90.
    return QuarnEngine::Mathf::Lerp(minSpeed, maxOutputSpeed,
                                    QuarnEngine::Mathf::InverseLerp(minSpeed, maxInputSpeed, impactSpeed));
}

bool BounceSurface::TryBounce(Ref<Vehicle> entity, Ref<GamePhysics::Fixture> own, Vector2 contactPoint)
{
    if (!allowedKinds->Contains(entity->get_kind()))
        return false;
    const float now = BounceSurfaceDetail::SimulatedTime();
    float last = 0.0f;
    // After a bounce at 3.0 a contact at 3.1 is refused and one at 3.3 goes on. A vehicle with no
    // entry has not bounced in this state and passes.
    if (lastBounce->TryGetValue(entity->GetInstanceID(), ScriptRuntime::Out(last)) && now - last < kCooldown)
        return false;
    Ref<FarseerRigidbody> mainBody = entity->GetMainBody();
    if (!mainBody || !FarseerWorld::DoesInstanceExist())
        return false;
    const Vector2 from = mainBody->get_position();
    const Vector2 toPoint{contactPoint.x - from.x, contactPoint.y - from.y};
    // Must be set before the ray is cast: the filter receives just the fixture, point and normal
    // it is asked about, and compares the fixture with this member.
    ownFixture = own;
    FarseerRaycastHit hit{};
    if (!FarseerWorld::get_Instance()->RayCast(
            from, toPoint.get_normalized(), toPoint.get_magnitude() + BounceSurfaceDetail::kRayOvershoot,
            BounceSurfaceDetail::kEveryLayer,
            FarseerWorld::FarseerRaycastFilter::Bind<&BounceSurface::IsOwnFixture>(this),
            ScriptRuntime::Out<FarseerRaycastHit>(hit)))
        return false;
    const Vector2 n = hit.normal;
    // Measured on the main body alone and without its sign; the result sets the speed out for all
    // the bodies below.
    const float impactSpeed = std::abs(BounceSurfaceDetail::Dot(mainBody->get_velocity(), n));
    if (impactSpeed < minSpeed)
    {
        QuarnEngine::Debug::Log(
            Ref<System::Object>(System::String::FromUtf8("BounceSurface: impact too slow to bounce")));
        return false;
    }
    const float speedOut = OutputSpeed(impactSpeed);
    Ref<System::Collections::Generic::List<FarseerRigidbody>> bodies = entity->get_bodies()->rigidbodies;
    for (int32_t i = 0; i < bodies->Count(); ++i)
    {
        Ref<FarseerRigidbody> each = (*bodies)[i];
        Vector2 w = each->get_velocity();
        const float along = BounceSurfaceDetail::Dot(w, n);
        // Removes just the motion into the surface and keeps the sliding part. With normal (0, 1)
        // and speed out 4, a velocity of (3, -4) becomes (3, 0) and then (3, 4); a body already
        // leaving at (3, 2) keeps that and gets (3, 6).
        if (along < 0.0f)
            w = Vector2{w.x - along * n.x, w.y - along * n.y};
        each->set_velocity(Vector2{w.x + n.x * speedOut, w.y + n.y * speedOut});
    }
    // Reached by a completed bounce only, so a contact refused above, for example as too slow,
    // starts no cool-down.
    lastBounce->set_Item(entity->GetInstanceID(), now);
    if (entity->get_kind() == VehicleKinds::kPlayer)
        LevelStatisticsRecorder::CountKey(entity);
    OstrevanAudio::AudioController::PlayItem(System::String::FromUtf8(kBounceSound), Ref<QuarnEngine::Transform>(),
                                                   QuarnEngine::Vector3{contactPoint.x, contactPoint.y, 0.0f});
    return true;
}
} // namespace Brenvik
