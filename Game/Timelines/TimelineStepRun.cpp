/*
 * Lets timelines that joined back to back share one callback of the step event. GameEventRun does
 * the joining and leaving; Add and Remove hand it the list and the pointer array together, so that
 * both change in step and Step can walk the array alone.
 */
#include "Game/Timelines/TimelineStepRun.h"

#include "Game/Events/GameEventRun.h"
#include "Game/Timelines/AnimationTimeline.h"

namespace Brenvik
{
using Timelines = System::Collections::Generic::List<AnimationTimeline>;

void TimelineStepRun::Ctor()
{
    System::Object::Ctor();
    m_Timelines = ScriptRuntime::New<Timelines>();
    // Bound once and kept, so that StepCallback gives out the same callback object each time.
    m_Step = System::Action<>::Bind<&TimelineStepRun::Step>(this);
}

Ref<TimelineStepRun> TimelineStepRun::Join(const Ref<GameEvent>& stepEvent, Ref<AnimationTimeline> timeline)
{
    return GameEventRun::Join<TimelineStepRun>(stepEvent, timeline);
}

void TimelineStepRun::Leave(const Ref<GameEvent>& stepEvent, Ref<AnimationTimeline> timeline)
{
    GameEventRun::Leave(*this, stepEvent, timeline);
}

void TimelineStepRun::Add(const Ref<AnimationTimeline>& timeline)
{
    GameEventRun::AddMember(*m_Timelines, m_Walked, timeline);
}

void TimelineStepRun::Remove(const Ref<AnimationTimeline>& timeline)
{
    GameEventRun::RemoveMember(*m_Timelines, m_Walked, timeline);
}

void TimelineStepRun::Step()
{
    AnimationTimeline::StepEach(m_Walked);
}
} // namespace Brenvik
