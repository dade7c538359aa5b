#include "Game/Timelines/AnimationTimelineGroup.h"

#include "Game/LevelState/LevelState.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Timelines/AnimationTimeline.h"
#include "Game/Timelines/ITimelineDuration.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <algorithm>

namespace Brenvik
{
using QuarnEngine::Object;
using Timelines = System::Collections::Generic::List<AnimationTimeline>;

void AnimationTimelineGroup::Ctor()
{
    timelines = ScriptRuntime::New<Timelines>();
    mode = TimelineGroupMode::kOnce;
    StateListenerBehaviour::Ctor();
}

void AnimationTimelineGroup::Awake()
{
    StateListenerBehaviour::Awake();
    if (!SimulationStepper::DoesInstanceExist())
        return;
    m_CheckCycleEnd = System::Action<>::Bind<&AnimationTimelineGroup::CheckCycleEnd>(this);
    m_Stepper = SimulationStepper::get_Instance();
    m_Stepper->afterStepPhase5 += m_CheckCycleEnd;
}

void AnimationTimelineGroup::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    if (m_CheckCycleEnd && m_Stepper)
        m_Stepper->afterStepPhase5 -= m_CheckCycleEnd;
}

Ref<System::Object> AnimationTimelineGroup::OnInitialize()
{
    return Ref<System::Object>(InitializeGroup());
}

Ref<System::Collections::IEnumerator> AnimationTimelineGroup::InitializeGroup()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForEndOfFrame>());
    cycleLength = ComputeCycleLength();
}

void AnimationTimelineGroup::Register(Ref<AnimationTimeline> timeline)
{
    if (!timelines->Contains(timeline))
        timelines->Add(timeline);
}

namespace
{
// Each registered timeline in list order, the field and the count read afresh at every step (the call may
// change them). Compared as the indexer compares (a count is never negative), so its own range test folds
// into the loop's: the groups walk their timelines at every step.
template <auto Action> void ForEachTimeline(const Ref<Timelines>& timelines)
{
    for (uint32_t i = 0; i < static_cast<uint32_t>(timelines->Count()); ++i)
        ((*timelines)[static_cast<int32_t>(i)].operator->()->*Action)();
}
} // namespace

void AnimationTimelineGroup::PlayAll()
{
    ForEachTimeline<&AnimationTimeline::PlayForward>(timelines);
}

void AnimationTimelineGroup::ResetAll()
{
    ForEachTimeline<&AnimationTimeline::Rewind>(timelines);
}

void AnimationTimelineGroup::ReverseAll()
{
    ForEachTimeline<&AnimationTimeline::PlayBackward>(timelines);
}

void AnimationTimelineGroup::StopAll()
{
    // Once a cycle is over the group stops every timeline at every step, and most are stopped and
    // soundless by then: those make no call, so the field, the count and the items are read afresh only
    // after one that had something to stop (the call may change them), as the plain walk reads them
    // before each.
    Timelines* list = timelines.operator->();
    uint32_t count = static_cast<uint32_t>(list->Count());
    const Ref<AnimationTimeline>* items = count > 0 ? &(*list)[0] : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        AnimationTimeline* timeline = items[i].Get();
        if (timeline == nullptr)
            ScriptRuntime::ThrowNullReference();
        if (!timeline->HasAnythingToStop())
            continue;
        timeline->Stop();
        list = timelines.operator->();
        count = static_cast<uint32_t>(list->Count());
        items = count > 0 ? &(*list)[0] : nullptr;
    }
}

float AnimationTimelineGroup::CurrentTime()
{
    return timelines->Count() == 0 ? -1.0f : (*timelines)[0]->time;
}

float AnimationTimelineGroup::ComputeCycleLength()
{
    float longest = 0.0f;
    for (int32_t i = 0; i < timelines->Count(); ++i)
        if (Ref<ITimelineDuration> provider = (*timelines)[i]->get_gameObject()->GetComponent<ITimelineDuration>())
            longest = std::max(longest, provider->GetDuration());
    return longest;
}

void AnimationTimelineGroup::CheckCycleEnd()
{
    if (!broadcaster || cycleLength <= -1.0f)
        return;
    const LevelState state = broadcaster->get_State();
    if (!LevelStates::IsRunning(state) || CurrentTime() < cycleLength)
        return;
    if (mode == TimelineGroupMode::kLoop)
        ResetAll();
    else if (mode >= TimelineGroupMode::kOnce && mode <= TimelineGroupMode::kReverseWhenOff)
        StopAll();
}

void AnimationTimelineGroup::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    if (previous == LevelState::kStopped)
        cycleLength = ComputeCycleLength();
}
} // namespace Brenvik
