/*
 * Collects vehicles entering a trigger and counts them in two stages. The trigger handler just
 * queues accepted candidates in pending; ProcessPending runs after the simulation step, adds their
 * ids to arrivedIds and raises the events. Vehicles are therefore destroyed outside the trigger
 * callback. Both collections are emptied on a level state change, and the count is the number of
 * distinct ids. Subscriptions made in Initialize are taken back in OnDisable.
 */
#include "Game/Vehicles/ArrivalZone.h"

#include "Game/LevelData/LevelNames.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/Saves/ArrivalStatistics.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Vehicles/ArrivalCandidate.h"
#include "Game/Vehicles/DestroyInfo.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using QuarnEngine::Object;
using Candidates = System::Collections::Generic::List<ArrivalCandidate>;
using TriggerHandler =
    System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>;

namespace ArrivalZoneDetail
{
constexpr int32_t kPendingCapacity = 4;
} // namespace ArrivalZoneDetail
using namespace ArrivalZoneDetail;

void ArrivalZone::Ctor()
{
    arrivedIds = ScriptRuntime::New<System::Collections::Generic::HashSet<int32_t>>();
    pending = ScriptRuntime::New<Candidates>(kPendingCapacity);
    arrivalSound = System::String::Empty();
    goalSound = System::String::FromUtf8(LevelNames::kGoalSound);
    StateListenerBehaviour::Ctor();
}

Ref<System::Object> ArrivalZone::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> ArrivalZone::Initialize()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    trigger = GetComponent<FarseerCollider>();
    if (trigger)
    {
        m_OnTriggerEntered = TriggerHandler::Bind<&ArrivalZone::OnTriggerEntered>(this);
        trigger->add_TriggerEnter(m_OnTriggerEntered);
    }
    else
        QuarnEngine::Debug::LogError(System::String::FromUtf8("The arrival zone has no trigger collider"),
                                     Ref<QuarnEngine::Object>(this));
    // Without a stepper ProcessPending is not hooked up here, so entered candidates stay pending.
    if (SimulationStepper::DoesInstanceExist())
    {
        m_ProcessPending = System::Action<>::Bind<&ArrivalZone::ProcessPending>(this);
        SimulationStepper::get_Instance()->afterStepPhase5 += m_ProcessPending;
    }
}

void ArrivalZone::OnDisable()
{
    // The handlers stay null until Initialize has passed its wait, so disabling earlier removes
    // nothing.
    if (trigger && m_OnTriggerEntered)
        trigger->remove_TriggerEnter(m_OnTriggerEntered);
    if (m_ProcessPending && SimulationStepper::DoesInstanceExist())
        SimulationStepper::get_Instance()->afterStepPhase5 -= m_ProcessPending;
    StateListenerBehaviour::OnDisable();
}

void ArrivalZone::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    // Forgetting the ids lets the same vehicle count again in the new state; dropping pending
    // keeps entries from the old state out of the new count.
    arrivedIds->Clear();
    pending->Clear();
    NotifyChanged();
}

int32_t ArrivalZone::get_Count()
{
    return arrivedIds->Count();
}

void ArrivalZone::OnTriggerEntered(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture> other,
                                   Ref<GamePhysics::Contact>, bool&)
{
    if (!other)
        return;
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other);
    if (!collider)
    {
        // A fixture the game's colliders did not make: reported, nothing counted.
        QuarnEngine::Debug::LogError(
            System::String::FromUtf8("An arrival zone was entered by a fixture without a collider"),
            Ref<QuarnEngine::Object>(this));
        return;
    }
    if (!collider)
        return;
    Ref<ArrivalCandidate> candidate = collider->GetComponentInParent<ArrivalCandidate>();
    // Acceptance is tested on entry and not again in ProcessPending.
    if (!candidate || !candidate->IsAccepted())
        return;
    // A vehicle with several colliders can enter more than once before the step is processed,
    // hence the check.
    if (!pending->Contains(candidate))
        pending->Add(candidate);
}

void ArrivalZone::ProcessPending()
{
    bool soundPlayed = false;
    // The count is read on every pass because handlers run inside the loop and may change the
    // list.
    for (int32_t i = 0; i < pending->Count(); ++i)
    {
        Ref<ArrivalCandidate> candidate = (*pending)[i];
        // Different candidates can share an id: pending ids 7, 7 and 9 give two arrivals when none
        // was counted before.
        if (!candidate || arrivedIds->Contains(candidate->id))
            continue;
        if (!CountArrival(candidate, soundPlayed))
            return; // the rest waits for the next step; what was counted is skipped by its id
        NotifyChanged();
        soundPlayed = true;
    }
    pending->Clear();
}

// Returns false only for a goal candidate without a Vehicle; ProcessPending has already filtered
// out known ids.
bool ArrivalZone::CountArrival(const Ref<ArrivalCandidate>& candidate, bool soundPlayed)
{
    // The id goes in before the events, so a handler reading get_Count sees this arrival included.
    arrivedIds->Add(candidate->id);
    if (Arrived)
        Arrived->Invoke();
    if (mode != ArrivalZoneMode::Goal)
    {
        if (!soundPlayed && !System::String::IsNullOrEmpty(arrivalSound.Get()))
            OstrevanAudio::AudioController::Play(arrivalSound);
        return true;
    }
    // Raised before the vehicle is destroyed, so ArrivalSpawner can still read its cargo hold.
    if (CandidateArrived)
        CandidateArrived->Invoke(candidate);
    Ref<Vehicle> vehicle = candidate->GetComponent<Vehicle>();
    if (!vehicle)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("An arriving candidate has no vehicle to end"),
                                     Ref<QuarnEngine::Object>(candidate));
        return false;
    }
    vehicle->Destroy(DestroyInfo::Of(DestroyInfo::kArrived));
    if (ArrivalStatistics::DoesInstanceExist())
        ArrivalStatistics::get_Instance()->AddArrivals(1);
    if (!soundPlayed)
        OstrevanAudio::AudioController::Play(goalSound);
    return true;
}
} // namespace Brenvik
