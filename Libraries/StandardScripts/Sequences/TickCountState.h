#pragma once
// A sequence state that finishes once it has counted TickTarget ticks (see SequenceState.Update); its one
// transition ends the sequence until Then names the state to go on with. Main thread.
#include "Libraries/StandardScripts/Sequences/SequenceState.h"

#include <cstdint>

namespace Ostrevan
{
class TickCountState : public SequenceState
{
    SCRIPT_CLASS(TickCountState, SequenceState)

public:
    void Ctor(ScriptRuntime::Ref<System::String> name, int32_t tickTarget,
              ScriptRuntime::Ref<StateEnterCallback> onEnter, ScriptRuntime::Ref<StateUpdateCallback> onFixedUpdate,
              ScriptRuntime::Ref<StateUpdateCallback> onUpdate, ScriptRuntime::Ref<StateUpdateCallback> onLateUpdate,
              ScriptRuntime::Ref<StateExitCallback> onExit, float tickInterval);

    bool IsDone() { return TickCount >= TickTarget; }
    // The one transition, to next (null ends the sequence).
    void Then(ScriptRuntime::Ref<SequenceState> next);

    int32_t TickTarget = 0;
};
} // namespace Ostrevan
