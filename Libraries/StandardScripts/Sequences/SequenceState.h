#pragma once
// One state of a hand-driven state machine (StateSequence). Each of its three updates first tests the
// transitions in order: the first whose condition holds sets Next to its target and leaves the state
// (OnExit, then Reset). Otherwise the first update after a reset runs OnEnter, later ones the update
// callback of their kind, and the state is active. Only Update counts time and whole ticks of
// TickInterval. A state is fresh after construction and after Reset, active from its first update that
// fires no transition, and fresh again once a transition fired. Main thread.
#include "Libraries/StandardScripts/Sequences/SequenceCallbacks.h"

#include <cstdint>

namespace Ostrevan
{
class EventTransition;
class SequenceTransition;

class SequenceState : public System::Object
{
    SCRIPT_CLASS(SequenceState, System::Object)

public:
    // A tick interval of 0 or less is the fixed step's length at construction.
    void Ctor(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<StateEnterCallback> onEnter,
              ScriptRuntime::Ref<StateUpdateCallback> onFixedUpdate, ScriptRuntime::Ref<StateUpdateCallback> onUpdate,
              ScriptRuntime::Ref<StateUpdateCallback> onLateUpdate, ScriptRuntime::Ref<StateExitCallback> onExit,
              float tickInterval);

    // True when a transition fired.
    bool FixedUpdate(float dt);
    bool Update(float dt);
    bool LateUpdate(float dt);
    // OnExit, then Reset.
    void Exit();
    // A state that is not active is left as it is; an active one starts again (time, ticks, entering,
    // its transitions reset) and is fresh.
    virtual void Reset();

    float get_Time() { return time; }
    ScriptRuntime::Ref<SequenceState> get_Next() { return next; }
    bool get_IsActive() { return isActive; }
    ScriptRuntime::Ref<System::Array<SequenceTransition>> get_Transitions() { return transitions; }
    void set_Transitions(ScriptRuntime::Ref<System::Array<SequenceTransition>> value) { transitions = value; }
    // The transitions in order, read from the array when an enumeration starts.
    ScriptRuntime::Ref<System::Collections::IEnumerable> get_TransitionList();

    // A transition owned by this state that fires once the event is raised while the state is active.
    ScriptRuntime::Ref<EventTransition> CreateEventTransition(ScriptRuntime::Ref<SequenceState> target,
                                                              ScriptRuntime::Ref<System::Action<>>& event);
    // The transitions before, then this one.
    void AddTransition(ScriptRuntime::Ref<SequenceTransition> transition);
    void AddEventTransition(ScriptRuntime::Ref<SequenceState> target, ScriptRuntime::Ref<System::Action<>>& event);

    ScriptRuntime::Ref<System::String> Name;
    ScriptRuntime::Ref<StateEnterCallback> OnEnter;
    ScriptRuntime::Ref<StateUpdateCallback> OnFixedUpdate;
    ScriptRuntime::Ref<StateUpdateCallback> OnUpdate;
    ScriptRuntime::Ref<StateUpdateCallback> OnLateUpdate;
    ScriptRuntime::Ref<StateExitCallback> OnExit;
    ScriptRuntime::Ref<System::Array<SequenceTransition>> transitions;
    float time = 0.0f;
    bool entering = true;
    ScriptRuntime::Ref<SequenceState> next;
    int32_t TickCount = 0;
    float TickInterval = 0.0f;
    bool isActive = false;
    double tickRemainder = 0.0; // seconds toward the next tick, summed in double so long runs keep whole ticks

private:
    bool Step(const ScriptRuntime::Ref<StateUpdateCallback>& onStep, float dt);
};
} // namespace Ostrevan
