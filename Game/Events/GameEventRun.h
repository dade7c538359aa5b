#pragma once
// Runs of a game event: members (components of one kind) whose callbacks would follow one another in the
// event, stepped instead by one callback of the event, the run's. A member joins the run whose callback is
// the event's last, else a new run subscribed at the event's end, so the event reaches every member in the
// order their own callbacks would have run, and a callback subscribed between two members splits them into
// two runs. A member leaves by its first entry; the run leaves the event with its last member.
// A Run is a script class with Add and Remove (of a member's first entry), IsEmpty, and StepCallback(),
// the callback it subscribes; its step walks the members with the count read afresh, as the event's raise
// does. Main thread only.
#include "Game/Events/GameEvent.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <vector>

namespace Brenvik::GameEventRun
{
// The run of that class whose callback is the event's last, or null.
template <class Run> Run* LastRunOf(GameEvent& stepEvent)
{
    System::Collections::Generic::List<System::Action<>>& callbacks = *stepEvent.callbacks;
    const int32_t count = callbacks.Count();
    System::Action<>* last = count > 0 ? callbacks[count - 1].Get() : nullptr;
    if (last == nullptr)
        return nullptr;
    System::Object* target = last->GetTarget();
    if (target == nullptr || target->GetClass() != ScriptRuntime::ClassOf<Run>())
        return nullptr;
    Run* run = static_cast<Run*>(target);
    return run->StepCallback().Get() == last ? run : nullptr;
}

// The run the member joined: the one the event calls last, else a new one subscribed at its end. A null
// event raises NullReferenceException.
template <class Run, class Member> ScriptRuntime::Ref<Run> Join(const ScriptRuntime::Ref<GameEvent>& stepEvent,
                                                              const ScriptRuntime::Ref<Member>& member)
{
    if (stepEvent.IsNull())
        ScriptRuntime::ThrowNullReference();
    if (Run* run = LastRunOf<Run>(*stepEvent.Get()))
    {
        run->Add(member);
        return ScriptRuntime::Ref<Run>(run);
    }
    ScriptRuntime::Ref<Run> run = ScriptRuntime::New<Run>();
    run->Add(member);
    stepEvent += run->StepCallback();
    return run;
}

// A run's members: its list (whose references keep them alive) and a plain array of the same members in
// the same order, which its step walks. Add and Remove change both together; a null member raises
// NullReferenceException at the join, not at every step.
template <class Member>
void AddMember(System::Collections::Generic::List<Member>& list, std::vector<Member*>& walked,
               const ScriptRuntime::Ref<Member>& member)
{
    if (member.IsNull())
        ScriptRuntime::ThrowNullReference();
    list.Add(member);
    walked.push_back(member.Get());
}

// The member's first entry out of both, when it has one.
template <class Member>
void RemoveMember(System::Collections::Generic::List<Member>& list, std::vector<Member*>& walked,
                  const ScriptRuntime::Ref<Member>& member)
{
    if (const int32_t index = list.IndexOf(member); index >= 0)
    {
        list.RemoveAt(index);
        walked.erase(walked.begin() + index);
    }
}

// The member leaves the run (its first entry); the run leaves the event with its last member.
template <class Run, class Member>
void Leave(Run& run, const ScriptRuntime::Ref<GameEvent>& stepEvent, const ScriptRuntime::Ref<Member>& member)
{
    run.Remove(member);
    if (run.IsEmpty())
        stepEvent -= run.StepCallback();
}
} // namespace Brenvik::GameEventRun
