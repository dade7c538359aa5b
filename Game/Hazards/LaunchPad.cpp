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
using TrajectoryPoints = System::Collections::Generic::List<TrajectoryPoint>;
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
    launched = false;
}

void LaunchPad::RunPendingLaunch()
{
    if (!pendingLaunch)
        return;
    Ref<Vehicle> entity = pendingLaunch;
    pendingLaunch = nullptr;
    Launch(entity);
}

Vector2 LaunchPad::GetLaunchDirection()
{
    const float radians = launchAngle * FarseerRigidbody::kDegreesToRadians;
    return Vector2{-std::sin(radians), std::cos(radians)};
}

void LaunchPad::Launch(Ref<Vehicle> entity)
{
    Ref<System::Collections::Generic::List<FarseerRigidbody>> bodies = entity->get_bodies()->rigidbodies;
    formationOffsets->Clear();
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
        each->set_velocity(Vector2{});
        if (keepFormation)
        {
            const Vector2 offset = (*formationOffsets)[i];
            each->set_position(Vector2{padAt.x + up.x * liftHeight + offset.x, padAt.y + up.y * liftHeight + offset.y});
        }
        const float scale = launchSpeed * each->get_mass();
        each->AddLinearImpulse(Vector2{launch.x * scale, launch.y * scale});
    }
    if (animator && !System::String::IsNullOrEmpty(launchTrigger.Get()))
        animator->SetTrigger(launchTrigger);
    OstrevanAudio::AudioController::PlayAt(System::String::FromUtf8(kLaunchSound), pad);
}

void LaunchTrajectory::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<TrajectoryPoints> LaunchTrajectory::GetPoints()
{
    Ref<TrajectoryPoints> points = ScriptRuntime::New<TrajectoryPoints>();
    if (!launchPad)
        launchPad = GetComponent<LaunchPad>();
    if (!launchPad)
        return points;
    const Vector2 direction = launchPad->GetLaunchDirection();
    Vector2 velocity{direction.x * launchPad->launchSpeed, direction.y * launchPad->launchSpeed};
    const Vector2 worldGravity = QuarnEngine::Physics2D::get_gravity();
    const QuarnEngine::Vector3 local = launchPad->get_transform()->InverseTransformVector(
        QuarnEngine::Vector3{worldGravity.x, worldGravity.y, 0.0f});
    const Vector2 gravity{local.x, local.y};
    const float dt = SimulationStepper::GetFixedDeltaTime();
    Vector2 at{};
    float travelled = 0.0f;
    points->Add(TrajectoryPoint{at, 0.0f});
    // A path that cannot move (no speed, no gravity) has no length to reach.
    if (maxLength <= 0.0f || (velocity.get_magnitude() == 0.0f && gravity.get_magnitude() == 0.0f))
        return points;
    while (travelled < maxLength)
    {
        velocity = Vector2{velocity.x + gravity.x * dt, velocity.y + gravity.y * dt};
        Vector2 step{velocity.x * dt, velocity.y * dt};
        const float length = step.get_magnitude();
        if (travelled + length >= maxLength)
        {
            // The last step ends on maxLength itself.
            const float shortened = maxLength - travelled;
            step = Vector2{step.x / length * shortened, step.y / length * shortened};
            travelled = maxLength;
        }
        else
            travelled += length;
        at = Vector2{at.x + step.x, at.y + step.y};
        points->Add(TrajectoryPoint{at, travelled});
    }
    ThinOut(points, keepEvery);
    return points;
}

void LaunchTrajectory::ThinOut(Ref<TrajectoryPoints> points, int32_t keepEvery)
{
    if (keepEvery <= 0 || points->Count() <= 2)
        return;
    int32_t counter = 0;
    for (int32_t i = 1; i < points->Count() - 1;)
    {
        if (counter == keepEvery)
        {
            counter = 0;
            ++i;
            continue;
        }
        points->RemoveAt(i);
        ++counter;
    }
}

void LaunchTrajectory::Refresh()
{
    Ref<PolylinePath> shape = GetComponent<PolylinePath>();
    if (!shape)
    {
        QuarnEngine::Debug::LogError(
            Ref<System::Object>(System::String::FromUtf8("LaunchTrajectory: no polyline path to show the flight on")),
            Ref<QuarnEngine::Object>(get_gameObject()));
        return;
    }
    // The points stay in the pad's space: the path maps them into the world through the same transform.
    Ref<TrajectoryPoints> points = GetPoints();
    auto route = ScriptRuntime::New<System::Collections::Generic::List<PathPoint>>();
    for (int32_t i = 0; i < points->Count(); ++i)
    {
        PathPoint point;
        point.x = (*points)[i].position.x;
        point.y = (*points)[i].position.y;
        route->Add(point);
    }
    shape->SetPoints(route, false);
}

void LaunchTrajectory::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    if (!padObject)
        padObject = GetComponentInParent<IEditableObject>();
    if (!m_OnPadMoved)
        m_OnPadMoved = System::Action<>::Bind<&LaunchTrajectory::OnPadMoved>(this);
    m_MovedSource = padObject;
    if (m_MovedSource)
        m_MovedSource->AddMovedHandler(m_OnPadMoved);
}

void LaunchTrajectory::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    if (m_MovedSource && m_OnPadMoved)
        m_MovedSource->RemoveMovedHandler(m_OnPadMoved);
    m_MovedSource = nullptr;
}

void LaunchTrajectory::OnPadMoved()
{
    if (StateBroadcaster::DoesInstanceExist() && StateBroadcaster::get_Instance()->get_State() == LevelState::kStopped)
        Refresh();
}
} // namespace Brenvik
