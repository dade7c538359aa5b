#pragma once
// An ordered set of sequence states and the current one, driven by its owner's frame callbacks: each
// update runs the current state's update of that kind, and when a transition fired the state's Next
// becomes current (null: the sequence has ended, and every update says so until Reset or SetState gives
// it a state). A new current state is first updated, and entered, on the next step. DescribeGraph writes
// the states and transitions as a directed-graph text (the Graphviz "dot" language). Main thread.
#include "Libraries/StandardScripts/Sequences/SequenceState.h"

#include <cstdint>

namespace Ostrevan
{
class StateSequence : public System::Object
{
    SCRIPT_CLASS(StateSequence, System::Object)

public:
    // Refuses an empty array (ArgumentException), then enters the first state at once (Update(0)) unless
    // one of its transitions already holds.
    void Ctor(ScriptRuntime::Ref<System::Array<SequenceState>> states);
    // A sequence over the states, started at the first, neither checked nor entered: empty, it has ended
    // from the start.
    static ScriptRuntime::Ref<StateSequence> Unentered(ScriptRuntime::Ref<System::Array<SequenceState>> states);

    // Invokes the action (typically what raises an event a transition listens to), then two updates of
    // the fixed step's length: the first lets the transition fire, the second enters the next state.
    // The second update's answer.
    bool Raise(ScriptRuntime::Ref<System::Action<>> action);
    // True once the sequence has ended.
    bool FixedUpdate(float dt);
    bool Update(float dt);
    bool LateUpdate(float dt);
    // With fired, the current state's Next becomes current; whether the sequence has ended then.
    bool Advance(bool fired);

    // The first state of that name (ordinal), else null.
    ScriptRuntime::Ref<SequenceState> FindState(ScriptRuntime::Ref<System::String> name);
    void GoTo(ScriptRuntime::Ref<System::String> name);
    // Leaves the current state (OnExit and reset) and makes state current as it is; on an ended sequence
    // it only makes it current. Null is warned about and changes nothing.
    void SetState(ScriptRuntime::Ref<SequenceState> state);
    // The first state again, and every state fresh.
    void Reset();

    ScriptRuntime::Ref<System::String> get_CurrentStateName();
    float get_CurrentStateTime();
    // The states in order, read from the array when an enumeration starts.
    ScriptRuntime::Ref<System::Collections::IEnumerable> get_StateList();

    static ScriptRuntime::Ref<System::String> DescribeGraph(ScriptRuntime::Ref<StateSequence> sequence);

    ScriptRuntime::Ref<System::Array<SequenceState>> states;
    ScriptRuntime::Ref<SequenceState> current;

private:
    void Init(ScriptRuntime::Ref<System::Array<SequenceState>> sequenceStates);
};
} // namespace Ostrevan
