/*
 * Builds a transition from its target, condition and name, and wraps a single nameless one in an
 * array for states with one way out.
 */
#include "Libraries/StandardScripts/Sequences/SequenceTransition.h"

#include "Libraries/StandardScripts/Sequences/SequenceState.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

void SequenceTransition::Ctor(Ref<SequenceState> target, Ref<TransitionCondition> condition, Ref<System::String> name)
{
    // The empty name is in place before the base constructor runs; the caller's name replaces it
    // at the end.
    Name = System::String::Empty();
    Object::Ctor();
    Target = target;
    Condition = condition;
    Name = name;
}

Ref<System::Array<SequenceTransition>> SequenceTransition::Only(Ref<SequenceState> target,
                                                                Ref<TransitionCondition> condition)
{
    Ref<System::Array<SequenceTransition>> transitions = System::Array<SequenceTransition>::New(1);
    (*transitions)[0] = ScriptRuntime::New<SequenceTransition>(target, condition, System::String::Empty());
    return transitions;
}
} // namespace Ostrevan
