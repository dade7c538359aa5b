/*
 * Slows vehicles that touch the zone and tells them when they have arrived. Contact start puts a
 * vehicle's body on the tracked list, the step handler brakes or reports each body on it, and
 * contact end takes the body off and reports once more. contactIds holds the fixture whose contact
 * started the tracking, so the end of another fixture's contact is ignored. Both collections and
 * the arrival count are cleared together.
 */
#include "Game/Simulation/BrakingArrivalZone.h"

#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/IDrivingVehicle.h"
#include "Game/Simulation/NonVehicleTarget.h"
#include "Game/Simulation/SimulationStepper.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Fixture.h"

namespace Brenvik::Simulation
{
namespace SimulationBrakingArrivalZoneCpp
{
// The driving vehicle's states the report tells apart.
constexpr int32_t kDriving = 0;
constexpr int32_t kWaiting = 1;
constexpr int32_t kMovingOn = 2;
constexpr int32_t kMovingOnAgain = 3;
// The driving vehicle on the object or its parents, nearest first (looked up by interface on each
// object: the engine's parent search takes component classes only).
Ref<IDrivingVehicle> VehicleOf(Ref<QuarnEngine::Transform> transform)
{
    // The walk starts at the object itself and ends with null above the root, so a collider on a
    // child part still finds its vehicle.
    for (; transform; transform = transform->get_parent())
        if (Ref<IDrivingVehicle> vehicle = transform->get_gameObject()->GetComponent<IDrivingVehicle>())
            return vehicle;
    return nullptr;
}
} // namespace SimulationBrakingArrivalZoneCpp
using namespace SimulationBrakingArrivalZoneCpp;

void BrakingArrivalZone::Ctor()
{
    StateListenerBehaviour::Ctor();
    brakeFactor = 0.075f;
    arrivalSpeed = 3.0f;
    contactIds = ScriptRuntime::New<System::Collections::Generic::HashSet<int32_t>>();
    trackedBodies = ScriptRuntime::New<System::Collections::Generic::List<FarseerRigidbody>>();
}

void BrakingArrivalZone::Awake()
{
    Ostrevan::ExtendedBehaviour::Awake();
    body = GetComponent<FarseerRigidbody>();
    // The delegates are kept in members because OnDisable must remove the same ones that are added
    // here.
    m_OnContactEnded = System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>::Bind<&BrakingArrivalZone::OnContactEnded>(this);
    m_OnContactStarted = CollisionEnterHandler::Bind<&BrakingArrivalZone::OnContactStarted>(this);
    body->CollisionExit += m_OnContactEnded;
    body->CollisionEnter += m_OnContactStarted;
    m_OnAfterStep = System::Action<>::Bind<&BrakingArrivalZone::OnAfterStep>(this);
    SimulationStepper::get_Instance()->afterStepPhase5 += m_OnAfterStep;
}

void BrakingArrivalZone::Forget()
{
    contactIds->Clear();
    trackedBodies->Clear();
    arrivedCount = 0;
}

void BrakingArrivalZone::OnDisable()
{
    StateListenerBehaviour::OnDisable();
    if (body)
    {
        body->CollisionExit -= m_OnContactEnded;
        body->CollisionEnter -= m_OnContactStarted;
    }
    Forget();
    // The stepper can be gone before the zone when a scene is torn down, so its existence is asked
    // first.
    if (SimulationStepper::DoesInstanceExist())
        SimulationStepper::get_Instance()->afterStepPhase5 -= m_OnAfterStep;
}

void BrakingArrivalZone::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    Forget();
}

void BrakingArrivalZone::OnContactStarted(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture> other,
                                   Ref<GamePhysics::Contact>, bool&)
{
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other);
    if (!collider)
        return;
    // Objects without a vehicle are never tracked or braked; at most their target is marked.
    if (!VehicleOf(collider->get_transform()))
    {
        Ref<NonVehicleTarget> target = collider->GetComponent<NonVehicleTarget>();
        if (target && !target->excluded)
            target->reached = true;
        return;
    }
    const int32_t fixtureId = other->get_FixtureId();
    Ref<FarseerRigidbody> vehicleBody = collider->get_rigidbody();
    // One entry a body keeps the braking from being applied several times a step. If fixtures 7
    // and 8 of one vehicle touch in turn, only 7 is recorded, and when 8 leaves, OnContactEnded
    // finds no such id and returns.
    if (contactIds->Contains(fixtureId) || trackedBodies->Contains(vehicleBody))
        return;
    trackedBodies->Add(vehicleBody);
    contactIds->Add(fixtureId);
}

void BrakingArrivalZone::OnContactEnded(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture> other)
{
    // Remove is both test and removal: it returns false for a fixture that did not start a
    // tracking.
    if (!other || !contactIds->Remove(other->get_FixtureId()))
        return;
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other);
    if (!collider)
        return;
    trackedBodies->Remove(collider->get_rigidbody());
    ReportArrival(collider->get_gameObject());
}

void BrakingArrivalZone::OnAfterStep()
{
    // Compares squares and so needs no root: with arrivalSpeed 3 the limit is 9, and a speed of
    // exactly 3 already counts as arrived.
    const float limit = arrivalSpeed * arrivalSpeed;
    for (int32_t i = 0; i < trackedBodies->Count();)
    {
        Ref<FarseerRigidbody> tracked = (*trackedBodies)[i];
        // A body can be destroyed or lose its physics body while it is still on the list, so this
        // is checked before its velocity is read.
        if (!tracked || !tracked->get_hasBody())
        {
            trackedBodies->RemoveAt(i); // the walk goes on at the same index
            continue;
        }
        const QuarnEngine::Vector2 velocity = tracked->get_velocity();
        // With brakeFactor 0.075 a body keeps 0.925 of its velocity a step, or 0.85 while moving
        // down. Velocity (3, 4) has square 25, above 9, and becomes (2.775, 3.7); (0, -4) becomes
        // (0, -3.4).
        if (velocity.x * velocity.x + velocity.y * velocity.y > limit)
        {
            // Downwards the zone brakes twice as hard.
            const float kept = velocity.y < 0.0f ? 1.0f - 2.0f * brakeFactor : 1.0f - brakeFactor;
            tracked->set_velocity(QuarnEngine::Vector2{velocity.x * kept, velocity.y * kept});
        }
        else
            ReportArrival(tracked->get_gameObject());
        ++i;
    }
}

// Picks the event by the vehicle's state at this moment. Only the driving state raises
// arrivedCount, and since a slow body is reported after every step, the count can rise more than
// once for one vehicle if it stays in that state.
void BrakingArrivalZone::ReportArrival(Ref<QuarnEngine::GameObject> gameObject)
{
    Ref<IDrivingVehicle> vehicle = VehicleOf(gameObject->get_transform());
    if (!vehicle)
        return;
    VehicleEvent arrival{};
    switch (vehicle->get_VehicleState())
    {
    case kDriving:
        arrival = VehicleEvent::Of(VehicleEvent::kArrived);
        ++arrivedCount;
        break;
    case kWaiting:
        arrival = VehicleEvent::Of(VehicleEvent::kArrivedWaiting);
        break;
    case kMovingOn:
    case kMovingOnAgain:
        arrival = VehicleEvent::Of(VehicleEvent::kArrivedMoving);
        arrival.value = 1.0f;
        break;
    default:
        arrival = VehicleEvent::Of(VehicleEvent::kArrivedOther);
        break;
    }
    vehicle->HandleEvent(arrival);
}
} // namespace Brenvik::Simulation
