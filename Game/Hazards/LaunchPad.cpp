/*
 * Launches a vehicle in two stages, so that its bodies are not moved from within a contact
 * callback. OnContactBegin only sets launched and stores the vehicle in pendingLaunch;
 * RunPendingLaunch, called through the stepper's afterStepPhase1, takes it out and hands it to
 * Launch. The two fields do different jobs: launched shuts the pad to further contacts,
 * pendingLaunch holds the work still to be done. Awake subscribes during play only, and OnDestroy
 * removes what was added.
 */
#include "Game/Hazards/LaunchPad.h"

#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelState/LevelState.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Physics2D/Physics2D.h"

#include <cmath>

namespace Brenvik
{
namespace
{
using ContactBegin =
    System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>;

using ContactEnd = System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>;
} // namespace

void LaunchPad::Ctor()
{
    formationOffsets = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
    StateListenerBehaviour::Ctor();
}

void LaunchPad::Awake()
{
    StateListenerBehaviour::Awake();
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    body = GetComponent<FarseerRigidbody>();
    if (body)
    {
        m_OnContactBegin = ContactBegin::Bind<&LaunchPad::OnContactBegin>(this);
        m_OnContactEnd = ContactEnd::Bind<&LaunchPad::OnContactEnd>(this);
        Ostrevan::AtomicCallbackList::Subscribe(body->CollisionEnter, m_OnContactBegin);
        Ostrevan::AtomicCallbackList::Subscribe(body->CollisionExit, m_OnContactEnd);
    }
    m_RunPendingLaunch = System::Action<>::Bind<&LaunchPad::RunPendingLaunch>(this);
    SimulationStepper::get_Instance()->afterStepPhase1 += m_RunPendingLaunch;
}

void LaunchPad::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    // The delegates are null when Awake left early outside play or found no body, so each group is
    // removed only if it was added.
    if (body && m_OnContactBegin)
    {
        Ostrevan::AtomicCallbackList::Unsubscribe(body->CollisionEnter, m_OnContactBegin);
        Ostrevan::AtomicCallbackList::Unsubscribe(body->CollisionExit, m_OnContactEnd);
    }
    if (m_RunPendingLaunch && SimulationStepper::DoesInstanceExist())
        SimulationStepper::get_Instance()->afterStepPhase1 -= m_RunPendingLaunch;
}

void LaunchPad::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    // A launch recorded before the state change must not run after it, and the pad has to take a
    // first contact again.
    launched = false;
    pendingLaunch = nullptr;
}

void LaunchPad::OnContactBegin(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture> other,
                               Ref<GamePhysics::Contact>, bool& enabled)
{
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other);
    if (!collider)
    {
        // Raising here would unwind through the physics step.
        if (!m_ForeignLogged)
            QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(
                                             "LaunchPad: a contact with a fixture no game collider owns is ignored")),
                                         Ref<QuarnEngine::Object>(get_gameObject()));
        m_ForeignLogged = true;
        return;
    }
    Ref<Vehicle> entity = collider->GetComponentInParent<Vehicle>();
    if (!entity || entity->state == kNoLaunchState)
        return;
    // Contacts of the same vehicle's other colliders arrive here too. Disabling them keeps them
    // from replacing the pending vehicle or pushing against the pad.
    if (launched)
    {
        enabled = false;
        return;
    }
    launched = true;
    pendingLaunch = entity;
}

void LaunchPad::OnContactEnd(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>)
{
    // pendingLaunch is left as it is, so a contact that ends before the stepper's callback still
    // leads to a launch.
    launched = false;
}

void LaunchPad::RunPendingLaunch()
{
    if (!pendingLaunch)
        return;
    Ref<Vehicle> entity = pendingLaunch;
    // Emptied before Launch, so that one recorded contact gives one launch.
    pendingLaunch = nullptr;
    Launch(entity);
}

Vector2 LaunchPad::GetLaunchDirection()
{
    // The angle turns counterclockwise from the pad's up axis, in the pad's own space: 0 gives (0,
    // 1), 90 gives (-1, 0) and -90 gives (1, 0).
    const float radians = launchAngle * FarseerRigidbody::kDegreesToRadians;
    return Vector2{-std::sin(radians), std::cos(radians)};
}

void LaunchPad::Launch(Ref<Vehicle> entity)
{
    Ref<System::Collections::Generic::List<FarseerRigidbody>> bodies = entity->get_bodies()->rigidbodies;
    formationOffsets->Clear();
    // The offsets are read before any body is moved. The list needs one entry per body in the same
    // order, because the loop below uses i for both; hence the zero offset for the first body,
    // which is the reference.
    if (keepFormation && bodies->Count() > 0)
    {
        const Vector2 reference = (*bodies)[0]->get_position();
        formationOffsets->Add(Vector2{});
        for (int32_t i = 1; i < bodies->Count(); ++i)
        {
            const Vector2 at = (*bodies)[i]->get_position();
            formationOffsets->Add(Vector2{at.x - reference.x, at.y - reference.y});
        }
    }
    Ref<QuarnEngine::Transform> pad = get_transform();
    const Vector2 direction = GetLaunchDirection();
    const QuarnEngine::Vector3 launch = pad->TransformVector(QuarnEngine::Vector3{direction.x, direction.y, 0.0f});
    const QuarnEngine::Vector3 up = pad->get_up();
    const Vector2 padAt = body ? body->get_position() : Vector2{pad->get_position().x, pad->get_position().y};
    for (int32_t i = 0; i < bodies->Count(); ++i)
    {
        Ref<FarseerRigidbody> each = (*bodies)[i];
        // Dropping the old velocity makes the launch independent of how fast the vehicle arrived.
        // The impulse is scaled by mass so that light and heavy bodies leave equally fast: with
        // launchSpeed 12 and a launch vector of length 1, mass 3 gets impulse 36, and 36 / 3 is 12
        // again.
        each->set_velocity(Vector2{});
        if (keepFormation)
        {
            const Vector2 offset = (*formationOffsets)[i];
            // The lift follows the pad's up axis, not the launch direction. With the pad at (10,
            // 2), up (0, 1) and liftHeight 1.5, a body with offset (0.5, -0.25) goes to (10.5,
            // 3.25).
            each->set_position(Vector2{padAt.x + up.x * liftHeight + offset.x, padAt.y + up.y * liftHeight + offset.y});
        }
        const float scale = launchSpeed * each->get_mass();
        each->AddLinearImpulse(Vector2{launch.x * scale, launch.y * scale});
    }
    if (animator && !System::String::IsNullOrEmpty(launchTrigger.Get()))
        animator->SetTrigger(launchTrigger);
    OstrevanAudio::AudioController::PlayAt(System::String::FromUtf8(kLaunchSound), pad);
}
} // namespace Brenvik
