#include "Game/LevelObjects/TimelineStepRun.h"

#include "Game/LevelObjects/AnimationTimeline.h"

namespace Brenvik
{
using Timelines = System::Collections::Generic::List<AnimationTimeline>;

void TimelineStepRun::Ctor()
{
    System::Object::Ctor();
    timelines = ScriptRuntime::New<Timelines>();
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
                run->timelines->Add(timeline);
                return Ref<TimelineStepRun>(run);
            }
    Ref<TimelineStepRun> run = ScriptRuntime::New<TimelineStepRun>();
    run->timelines->Add(timeline);
    GameEvent::op_Addition(stepEvent, run->m_Step);
    return run;
}

void TimelineStepRun::Leave(const Ref<GameEvent>& stepEvent, Ref<AnimationTimeline> timeline)
{
    timelines->Remove(timeline);
    if (timelines->Count() == 0)
        GameEvent::op_Subtraction(stepEvent, m_Step);
}

void TimelineStepRun::Step()
{
    AnimationTimeline::StepEach(*timelines);
}
} // namespace Brenvik
