/*
 * Turns an event into a condition that can be polled: the constructor adds OnEvent to the caller's
 * event, OnEvent raises a flag while the owner is active, and the owner's next step reads that
 * flag through Condition.
 */
#include "Libraries/StandardScripts/Sequences/EventTransition.h"

#include "Libraries/StandardScripts/Sequences/SequenceState.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Ostrevan
{
using ScriptRuntime::Ref;

void EventTransition::Ctor(Ref<SequenceState> owner, Ref<SequenceState> target, Ref<System::Action<>>& event)
{
    Ctor(owner, target, event, Ref<System::String>());
}

void EventTransition::Ctor(Ref<SequenceState> ownerState, Ref<SequenceState> target, Ref<System::Action<>>& event,
                           Ref<System::String> name)
{
    SequenceTransition::Ctor(target, Ref<TransitionCondition>(), System::String::Empty());
    Name = NameOf(event, name);
    owner = ownerState;
    if (event.IsNull())
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8(
            "An event transition of state '" +
            (ownerState.IsNull() || ownerState->Name.IsNull() ? std::string() : ownerState->Name->ToUtf8()) +
            "' was given no event to listen to; it never fires."));
    else
        event += System::Action<>::Bind<&EventTransition::OnEvent>(this);
    // Bound even when there is no event, because SequenceState::Step invokes Condition without a
    // null check.
    Condition = TransitionCondition::Bind<&EventTransition::IsFired>(this);
}

Ref<System::String> EventTransition::NameOf(Ref<System::Action<>> event, Ref<System::String> fallback)
{
    if (!event.IsNull())
    {
        // Relies on a delegate that is not null having at least one entry.
        const System::Delegate* first = event->GetInvocationEntry(0);
        if (const ScriptRuntime::Method* method = first->GetMethod(); method != nullptr)
            return System::String::FromUtf8(method->GetName());
    }
    return fallback.IsNull() ? System::String::Empty() : fallback;
}

void EventTransition::OnEvent()
{
    // The owner turns active only at the end of its first step that fires no transition, so an
    // event raised during its first OnEnter is ignored.
    if (owner->get_IsActive())
        fired = true;
}
} // namespace Ostrevan
