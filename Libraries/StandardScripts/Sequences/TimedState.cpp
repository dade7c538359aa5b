/*
 * Builds a state that ends by elapsed time, with IsDone as the condition of its single transition.
 */
#include "Libraries/StandardScripts/Sequences/TimedState.h"

#include "Libraries/StandardScripts/Sequences/SequenceTransition.h"

#include <cmath>

namespace Ostrevan
{
using ScriptRuntime::Ref;

void TimedState::Ctor(Ref<System::String> name, Ref<StateEnterCallback> onEnter, Ref<StateUpdateCallback> onFixedUpdate,
                      Ref<StateUpdateCallback> onUpdate, Ref<StateUpdateCallback> onLateUpdate,
                      Ref<StateExitCallback> onExit, float duration, float tickInterval)
{
    SequenceState::Ctor(name, onEnter, onFixedUpdate, onUpdate, onLateUpdate, onExit, tickInterval);
    Duration = duration;
    Then(Ref<SequenceState>());
}

bool TimedState::IsDone()
{
    // With Duration 1 and TickInterval 0.25, a time of 0.75 is not yet done but 0.8 is. The second
    // test covers a step past that window, such as 1.5.
    return std::fabs(time - Duration) < TickInterval || time >= Duration;
}

void TimedState::Then(Ref<SequenceState> next)
{
    transitions = SequenceTransition::Only(next, TransitionCondition::Bind<&TimedState::IsDone>(this));
}
} // namespace Ostrevan
