/*
 * Steers and times a projectile from the stepper's afterStepPhase5 callback. A direction left with
 * SetPendingDirection is applied by the next Step, which then adds to elapsed and destroys the
 * vehicle once lifetime is exceeded. Velocity and destruction both go through the Vehicle that
 * Awake finds on the same object.
 */
#include "Game/Hazards/Projectile.h"

#include "Game/Simulation/SimulationStepper.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void Projectile::Ctor()
{
    lifetime = 10.0f;
    QuarnEngine::MonoBehaviour::Ctor();
}

void Projectile::AddFinishedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Subscribe(finished, handler);
}

void Projectile::RemoveFinishedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(finished, handler);
}

Vector2 Projectile::Velocity()
{
    return body ? body->GetVelocity() : Vector2{};
}

void Projectile::SetDirection(float x, float y)
{
    if (!body)
        return;
    // Only the direction of the input counts: with speed 10, (3, 4) and (30, 40) both give (6, 8).
    const Vector2 direction = Vector2{x, y}.get_normalized();
    body->SetVelocity(Vector2{direction.x * speed, direction.y * speed});
}

void Projectile::SetPendingDirection(Vector2 direction)
{
    pendingDirection = direction;
    // A separate flag lets a zero vector count as a waiting direction. A second call before the
    // next step replaces the first.
    hasPendingDirection = true;
}

void Projectile::ResetFlight()
{
    // Neither OnEnable nor OnDisable touches elapsed, so a reused projectile would otherwise go on
    // with the time of its last flight.
    elapsed = 0.0f;
    pendingDirection = Vector2{};
    hasPendingDirection = false;
}

void Projectile::Awake()
{
    body = GetComponent<Vehicle>();
}

void Projectile::OnEnable()
{
    if (!SimulationStepper::DoesInstanceExist())
        return;
    // Bound once and reused, so that OnDisable removes the same delegate that was added.
    if (!m_Step)
        m_Step = System::Action<>::Bind<&Projectile::Step>(this);
    SimulationStepper::get_Instance()->afterStepPhase5 += m_Step;
}

void Projectile::OnDisable()
{
    if (m_Step && SimulationStepper::DoesInstanceExist())
        SimulationStepper::get_Instance()->afterStepPhase5 -= m_Step;
}

void Projectile::Step()
{
    if (hasPendingDirection)
    {
        SetDirection(pendingDirection.x, pendingDirection.y);
        pendingDirection = Vector2{};
        hasPendingDirection = false;
    }
    elapsed += SimulationStepper::GetFixedDeltaTime();
    // Without its entity there is nothing to destroy.
    if (elapsed <= lifetime || !body)
        return;
    body->Destroy(DestroyInfo::Of(kExpiredReason));
    const Vector2 at = body->GetCenterOfMass();
    OstrevanAudio::AudioController::PlayItem(System::String::FromUtf8(kExpirySound), Ref<QuarnEngine::Transform>(),
                                                   QuarnEngine::Vector3{at.x, at.y, 0.0f});
}

void Projectile::Finish()
{
    // The handlers are told first; the flight sound is stopped even when there are none.
    if (finished)
        finished->Invoke();
    OstrevanAudio::AudioController::StopEntry(System::String::FromUtf8(kFlightSound));
}
} // namespace Brenvik
