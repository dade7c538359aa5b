/*
 * Drives a set of timelines together and ends their common cycle. The length of the cycle is the
 * longest duration found among the timelines, while its progress is read from the first one alone.
 * Awake hooks the end check to the stepper's afterStepPhase5 event, and initialisation measures
 * the length once the state broadcaster is there. After that each check compares the two and
 * rewinds or stops every timeline, depending on the mode.
 */
#include "Game/LevelObjects/AnimationTimelineGroup.h"

#include "Game/LevelObjects/AnimationTimeline.h"
#include "Game/LevelObjects/ITimelineDuration.h"
#include "Game/Simulation/SimulationStepper.h"
#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/YieldInstruction.h"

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
    GameEvent::op_Addition(m_Stepper->afterStepPhase5, m_CheckCycleEnd);
}

void AnimationTimelineGroup::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    // The callback is null when Awake found no stepper, and the stepper may be gone before this
    // group, so both are tested.
    if (m_CheckCycleEnd && Object::op_Implicit(m_Stepper))
        GameEvent::op_Subtraction(m_Stepper->afterStepPhase5, m_CheckCycleEnd);
}

Ref<System::Object> AnimationTimelineGroup::OnInitialize()
{
    return Ref<System::Object>(InitializeGroup());
}

Ref<System::Collections::IEnumerator> AnimationTimelineGroup::InitializeGroup()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    // Waiting for the end of the frame lets timelines that register during this frame count
    // towards the length.
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForEndOfFrame>());
    cycleLength = ComputeCycleLength();
}

void AnimationTimelineGroup::Register(Ref<AnimationTimeline> timeline)
{
    if (!timelines->Contains(timeline))
        timelines->Add(timeline);
}

void AnimationTimelineGroup::PlayAll()
{
    for (int32_t i = 0; i < timelines->Count(); ++i)
        (*timelines)[i]->PlayForward();
}

void AnimationTimelineGroup::ResetAll()
{
    for (int32_t i = 0; i < timelines->Count(); ++i)
        (*timelines)[i]->Rewind();
}

void AnimationTimelineGroup::ReverseAll()
{
    for (int32_t i = 0; i < timelines->Count(); ++i)
        (*timelines)[i]->PlayBackward();
}

void AnimationTimelineGroup::StopAll()
{
    for (int32_t i = 0; i < timelines->Count(); ++i)
        (*timelines)[i]->Stop();
}

float AnimationTimelineGroup::CurrentTime()
{
    // With no timelines the time is -1, below the measured length of 0, so an empty group never
    // reaches its end.
    return timelines->Count() == 0 ? -1.0f : (*timelines)[0]->time;
}

// Timelines whose object has no duration provider add nothing: durations of 2 and 3.5 beside one
// without a provider give 3.5.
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
    const int32_t state = broadcaster->get_State();
    // Only states 1 and 3 let a cycle end; in any other state the timelines are left as they are.
    if ((state != 1 && state != 3) || CurrentTime() < cycleLength)
        return;
    if (mode == TimelineGroupMode::kLoop)
        ResetAll();
    else if (mode >= TimelineGroupMode::kOnce && mode <= TimelineGroupMode::kReverseWhenOff)
        StopAll();
}

void AnimationTimelineGroup::OnStateEvent1(int32_t previous, int32_t state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    // Leaving state 8 measures again, which takes in timelines registered since the last
    // measurement.
    if (previous == 8)
        cycleLength = ComputeCycleLength();
}
} // namespace Brenvik
