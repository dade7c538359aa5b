#pragma once
// PressureSwitch: a switch pressed by the bodies resting on it. The first allowed fixture to touch it
// presses, the last to leave releases; contacts of anything that may not press are disabled, so such
// bodies pass through the plate. In toggle mode an entity that comes back within three steps of leaving
// does not toggle again (the press sound still plays). Fixtures whose collider went away are dropped after
// every simulation step, releasing the switch when none is left: the plates subscribed one after another
// to the stepper's after-step event do it in one callback of it (PlateStepRun). Main thread only.
#include "Game/Switches/Switch.h"
#include "StandIns/GamePhysics2D/Contact.h"

#include <cstdint>

namespace Brenvik
{
class GameEvent;
class PlateStepRun;

class PressureSwitch final : public Switch
{
    SCRIPT_CLASS(PressureSwitch, Switch)

public:
    // Steps after a release within which the same entity's press does not toggle.
    static constexpr int32_t kDebounceSteps = 3;

    void Ctor();

    void Awake() override;
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnStateEvent1(LevelState previous, LevelState state) override;

    void OnContactBegin(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                        Ref<GamePhysics::Contact> contact, bool& enabled);
    void OnContactEnd(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other);
    // After each simulation step. In line: every plate runs it at every step, most with nothing on them.
    void DropLostContacts()
    {
        if (touching->Count() != 0)
            DropLostFixtures();
    }

    Ref<System::Collections::Generic::List<GamePhysics::Fixture>> touching;
    Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> releaseSteps;

private:
    SCRIPT_HIDDEN static int32_t CurrentStep();
    // The fixtures whose collider went away leave touching; the switch is released when none is left.
    SCRIPT_HIDDEN void DropLostFixtures();
    // Leaves the run joined on this event, if any.
    SCRIPT_HIDDEN void LeaveStepEvent(const Ref<GameEvent>& stepEvent);

    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>>
        m_OnContactBegin;
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>> m_OnContactEnd;
    // The run of the after-step event the plate joined while enabled, and that event.
    Ref<PlateStepRun> m_StepRun;
    Ref<GameEvent> m_StepEvent;
};
} // namespace Brenvik
