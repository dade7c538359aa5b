#pragma once
// ArrivalZone: a trigger area of a level where vehicles arrive. Bodies entering the trigger are looked up
// for an ArrivalCandidate; candidates are collected as the physics reports them and counted once per id
// and level state after each simulation step: the zone raises Arrived, plays one sound per step and, in
// mode 2 (the goal), ends the vehicle with the arrival reason and counts the arrival in the statistics.
// A new level state starts counting from zero. Main thread only.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Fixture.h"

#include <cstdint>

namespace Brenvik
{
// What a zone does with its arrivals; levels store the number.
enum class ArrivalZoneMode : int32_t
{
    Counting = 0, // raises and counts, ends nothing
    ModeOne = 1,
    Goal = 2, // ends the vehicle with the arrival reason and counts the arrival in the statistics
    ModeThree = 3,
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::ArrivalZoneMode)

namespace Brenvik
{
class ArrivalCandidate;
class FarseerCollider;

class ArrivalZone final : public StateListenerBehaviour
{
    SCRIPT_CLASS(ArrivalZone, StateListenerBehaviour)

public:
    static constexpr int32_t kGoalMode = static_cast<int32_t>(ArrivalZoneMode::Goal);

    void Ctor();

    // Waits for the state broadcaster, then watches the trigger and the stepper's fifth after-step event.
    Ref<System::Object> OnInitialize() override;
    void OnDisable();
    void OnStateEvent1(LevelState previous, LevelState state) override;

    int32_t get_Count();
    bool IsModeZeroOrTwo() { return mode == ArrivalZoneMode::Counting || mode == ArrivalZoneMode::Goal; }
    bool IsModeOne() { return mode == ArrivalZoneMode::ModeOne; }
    bool IsModeTwo() { return mode == ArrivalZoneMode::Goal; }
    bool IsModeThree() { return mode == ArrivalZoneMode::ModeThree; }

    // The trigger's handler: the candidate of the entering collider joins the pending list once.
    void OnTriggerEntered(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                          Ref<GamePhysics::Contact> contact, bool& accept);
    // After each step: counts the pending candidates not counted before, in the order they arrived.
    void ProcessPending();

    SCRIPT_EVENT(Arrived, System::Action<>)
    SCRIPT_EVENT(CandidateArrived, System::Action<Ref<ArrivalCandidate>>)
    Ref<System::Collections::Generic::HashSet<int32_t>> arrivedIds;
    ArrivalZoneMode mode = ArrivalZoneMode::Counting;
    Ref<System::String> arrivalSound;
    Ref<System::String> goalSound;
    Ref<FarseerCollider> trigger;
    Ref<System::Collections::Generic::List<ArrivalCandidate>> pending;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    // Counts one candidate (raising, destroying and counting statistics as the mode says); false when it
    // had been counted before.
    SCRIPT_HIDDEN bool CountArrival(const Ref<ArrivalCandidate>& candidate, bool soundPlayed);

    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>>
        m_OnTriggerEntered;
    Ref<System::Action<>> m_ProcessPending;
};
} // namespace Brenvik
