#pragma once
// PlateStepRun: the pressure switches that subscribed to the after-step event one right after another,
// their lost contacts dropped by one callback of the event in the order they joined (see GameEventRun):
// the plates with nothing on them, most of them at most steps, cost a test each. Main thread only.
#include "Game/LevelRuntime/GameEvent.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class PressureSwitch;

class PlateStepRun final : public System::Object
{
    SCRIPT_CLASS(PlateStepRun, System::Object)

public:
    void Ctor();

    // The run the plate joined: the one the event calls last, else a new one subscribed at its end.
    static Ref<PlateStepRun> Join(const Ref<GameEvent>& stepEvent, Ref<PressureSwitch> plate);
    // The plate leaves the run (its first entry); the run leaves the event with its last plate.
    void Leave(const Ref<GameEvent>& stepEvent, Ref<PressureSwitch> plate);
    // Each plate's DropLostContacts in list order, the count read afresh (a plate that joins meanwhile
    // runs in this pass; one that leaves skips the next, as the event's own raise does).
    void Step();

    SCRIPT_HIDDEN System::Collections::Generic::List<PressureSwitch>& Members();
    SCRIPT_HIDDEN const Ref<System::Action<>>& StepCallback() const { return m_Step; }

    Ref<System::Collections::Generic::List<PressureSwitch>> plates;

private:
    Ref<System::Action<>> m_Step;
};
} // namespace Brenvik
