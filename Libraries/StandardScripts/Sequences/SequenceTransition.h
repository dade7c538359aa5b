#pragma once
// A transition of a sequence state: when its condition holds, the state is left for the target, or the
// sequence ends when the target is null. Main thread.
#include "Libraries/StandardScripts/Sequences/SequenceCallbacks.h"

namespace Ostrevan
{
class SequenceTransition : public System::Object
{
    SCRIPT_CLASS(SequenceTransition, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<SequenceState> target, ScriptRuntime::Ref<TransitionCondition> condition,
              ScriptRuntime::Ref<System::String> name);

    ScriptRuntime::Ref<System::String> get_Name() { return Name; }
    void set_Name(ScriptRuntime::Ref<System::String> value) { Name = value; }
    ScriptRuntime::Ref<SequenceState> get_Target() { return Target; }
    // Runs when the owning state resets; nothing here.
    virtual void Reset() {}
    // An array of one transition with the empty name: the transitions of a state that finishes by itself.
    static ScriptRuntime::Ref<System::Array<SequenceTransition>>
    Only(ScriptRuntime::Ref<SequenceState> target, ScriptRuntime::Ref<TransitionCondition> condition);

    ScriptRuntime::Ref<System::String> Name;
    ScriptRuntime::Ref<SequenceState> Target;
    ScriptRuntime::Ref<TransitionCondition> Condition;
};
} // namespace Ostrevan
