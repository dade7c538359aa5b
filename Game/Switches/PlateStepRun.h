#pragma once
// PlateStepRun: the pressure switches that subscribed to the after-step event one right after another,
// their lost contacts dropped by one callback of the event in the order they joined (see GameEventRun):
// the plates with nothing on them, most of them at most steps, cost a test each. The run holds its plates
// in a list, and walks a plain array of the same plates kept beside it by Join and Leave (the list's
// references keep them alive). Main thread only.
#include "Game/Events/GameEvent.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <vector>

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

    // What GameEventRun asks of a run.
    SCRIPT_HIDDEN void Add(const Ref<PressureSwitch>& plate);
    SCRIPT_HIDDEN void Remove(const Ref<PressureSwitch>& plate);
    SCRIPT_HIDDEN bool IsEmpty() const { return m_Walked.empty(); }
    SCRIPT_HIDDEN const Ref<System::Action<>>& StepCallback() const { return m_Step; }

private:
    // Changed only by Add and Remove, which keep m_Walked the same plates in the same order.
    Ref<System::Collections::Generic::List<PressureSwitch>> m_Plates;
    SCRIPT_HIDDEN std::vector<PressureSwitch*> m_Walked;
    Ref<System::Action<>> m_Step;
};
} // namespace Brenvik
