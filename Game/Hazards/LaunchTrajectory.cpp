/*
 * Works out a launch numerically and shows it as a polyline. Refresh drives the work: GetPoints
 * takes direction and speed from the LaunchPad and advances them step by step, ThinOut reduces the
 * interior points, and the positions that remain go to the PolylinePath. While enabled, the object
 * is subscribed to the pad's editable object, whose move callback leads to Refresh in the stopped
 * state only.
 */
#include "Game/Hazards/LaunchTrajectory.h"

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
using TrajectoryPoints = System::Collections::Generic::List<TrajectoryPoint>;
} // namespace

void LaunchTrajectory::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<TrajectoryPoints> LaunchTrajectory::GetPoints()
{
    Ref<TrajectoryPoints> points = ScriptRuntime::New<TrajectoryPoints>();
    // The pad is looked up once and then kept. Without one the caller gets an empty list, not
    // null.
    if (!launchPad)
        launchPad = GetComponent<LaunchPad>();
    if (!launchPad)
        return points;
    const Vector2 direction = launchPad->GetLaunchDirection();
    Vector2 velocity{direction.x * launchPad->launchSpeed, direction.y * launchPad->launchSpeed};
    const Vector2 worldGravity = QuarnEngine::Physics2D::get_gravity();
    // The launch direction is already in the pad's space, so gravity has to be brought there too;
    // on a pad turned by 90 degrees, downward gravity acts sideways.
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
        // Velocity is advanced before position, so gravity already acts on the first step:
        // velocity (0, 10), gravity (0, -10) and a step of 0.1 give velocity (0, 9) and the point
        // (0, 0.9).
        velocity = Vector2{velocity.x + gravity.x * dt, velocity.y + gravity.y * dt};
        Vector2 step{velocity.x * dt, velocity.y * dt};
        const float length = step.get_magnitude();
        if (travelled + length >= maxLength)
        {
            // The last step ends on maxLength itself.
            const float shortened = maxLength - travelled;
            // The length is above zero here, since travelled is still below maxLength and yet the
            // sum reaches it, so the division is defined. With maxLength 75, travelled 74.5 and a
            // step of length 1, the step is cut to 0.5.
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

// Drops keepEvery interior points, keeps the next one and starts again. With keepEvery 5 and
// points 0 to 13, 1 to 5 go, 6 stays, 7 to 11 go and 12 stays, which leaves 0, 6, 12 and 13. A
// keepEvery of zero or less thins nothing.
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
        // The index does not move, because the removal brings the next point into this place.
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
    // The existence test comes first, so the broadcaster is asked for its state only when there is
    // one. In the other states the path keeps its last shape.
    if (StateBroadcaster::DoesInstanceExist() && StateBroadcaster::get_Instance()->get_State() == LevelState::kStopped)
        Refresh();
}
} // namespace Brenvik
