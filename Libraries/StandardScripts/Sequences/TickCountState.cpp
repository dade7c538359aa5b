/*
 * Builds a state that ends by its tick count, binding IsDone as the condition of its single
 * transition.
 */
#include "Libraries/StandardScripts/Sequences/TickCountState.h"

#include "Libraries/StandardScripts/Sequences/SequenceTransition.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

void TickCountState::Ctor(Ref<System::String> name, int32_t tickTarget, Ref<StateEnterCallback> onEnter,
                          Ref<StateUpdateCallback> onFixedUpdate, Ref<StateUpdateCallback> onUpdate,
                          Ref<StateUpdateCallback> onLateUpdate, Ref<StateExitCallback> onExit, float tickInterval)
{
    SequenceState::Ctor(name, onEnter, onFixedUpdate, onUpdate, onLateUpdate, onExit, tickInterval);
    TickTarget = tickTarget;
    Then(Ref<SequenceState>());
}

void TickCountState::Then(Ref<SequenceState> next)
{
    // The array is replaced whole, so a later Then overrides an earlier one, the null target set
    // in Ctor included.
    transitions = SequenceTransition::Only(next, TransitionCondition::Bind<&TickCountState::IsDone>(this));
}
} // namespace Ostrevan
