/*
 * Lets neighbouring timelines share one event callback. Join looks only at the event's last
 * callback and either extends the run behind it or subscribes a new one. Step hands the plain
 * array to AnimationTimeline, and Leave unsubscribes once the list is empty.
 */
#include "Game/LevelObjects/TimelineStepRun.h"

#include "Game/LevelObjects/AnimationTimeline.h"

namespace Brenvik
{
using Timelines = System::Collections::Generic::List<AnimationTimeline>;

void TimelineStepRun::Ctor()
{
    System::Object::Ctor();
    m_Timelines = ScriptRuntime::New<Timelines>();
    // Bound once and kept, because Join recognises a run by this very delegate and Leave removes
    // the same one.
    m_Step = System::Action<>::Bind<&TimelineStepRun::Step>(this);
}

Ref<TimelineStepRun> TimelineStepRun::Join(const Ref<GameEvent>& stepEvent, Ref<AnimationTimeline> timeline)
{
    if (stepEvent.IsNull())
        ScriptRuntime::ThrowNullReference();
    System::Collections::Generic::List<System::Action<>>& callbacks = *stepEvent->callbacks;
    const int32_t count = callbacks.Count();
    if (System::Action<>* last = count > 0 ? callbacks[count - 1].Get() : nullptr)
        if (System::Object* target = last->GetTarget();
            target != nullptr && target->GetClass() == ScriptRuntime::ClassOf<TimelineStepRun>())
            if (TimelineStepRun* run = static_cast<TimelineStepRun*>(target); run->m_Step.Get() == last)
            {
                run->Add(timeline);
                return Ref<TimelineStepRun>(run);
            }
    Ref<TimelineStepRun> run = ScriptRuntime::New<TimelineStepRun>();
    // Added before subscribing, so a null timeline throws while the event is still unchanged.
    run->Add(timeline);
    GameEvent::op_Addition(stepEvent, run->m_Step);
    return run;
}

void TimelineStepRun::Add(const Ref<AnimationTimeline>& timeline)
{
    if (timeline.IsNull())
        ScriptRuntime::ThrowNullReference();
    m_Timelines->Add(timeline);
    m_Walked.push_back(timeline.Get());
}

void TimelineStepRun::Leave(const Ref<GameEvent>& stepEvent, Ref<AnimationTimeline> timeline)
{
    if (const int32_t index = m_Timelines->IndexOf(timeline); index >= 0)
    {
        m_Timelines->RemoveAt(index);
        // Both containers hold the same order, so the index found in the list is valid for the
        // array too.
        m_Walked.erase(m_Walked.begin() + index);
    }
    if (m_Timelines->Count() == 0)
        GameEvent::op_Subtraction(stepEvent, m_Step);
}

void TimelineStepRun::Step()
{
    AnimationTimeline::StepEach(m_Walked);
}
} // namespace Brenvik
