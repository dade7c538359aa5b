#pragma once
// A sequence state that finishes once its time reached Duration, or came within one tick interval of it
// (so up to one interval early); its one transition ends the sequence until Then names the state to go on
// with. Main thread.
#include "Libraries/StandardScripts/Sequences/SequenceState.h"

namespace Ostrevan
{
class TimedState : public SequenceState
{
    SCRIPT_CLASS(TimedState, SequenceState)

public:
    void Ctor(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<StateEnterCallback> onEnter,
              ScriptRuntime::Ref<StateUpdateCallback> onFixedUpdate, ScriptRuntime::Ref<StateUpdateCallback> onUpdate,
              ScriptRuntime::Ref<StateUpdateCallback> onLateUpdate, ScriptRuntime::Ref<StateExitCallback> onExit,
              float duration, float tickInterval);

    bool IsDone();
    // The one transition, to next (null ends the sequence).
    void Then(ScriptRuntime::Ref<SequenceState> next);

    float Duration = 0.0f;
};
} // namespace Ostrevan
