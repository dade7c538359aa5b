#include "Game/Timelines/AnimationTimeline.h"

#include "Game/LevelState/LevelState.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Timelines/ITimelineTarget.h"
#include "Game/Timelines/TimelineStepRun.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <algorithm>

namespace Brenvik
{
using QuarnEngine::Object;
using SoundReference = Ostrevan::PoolableReference<OstrevanAudio::AudioObject>;

void AnimationTimeline::Ctor()
{
    startsRunning = true;
    NamedStateListener::Ctor();
}

void AnimationTimeline::Awake()
{
    NamedStateListener::Awake();
    if (!QuarnEngine::Application::get_isPlaying() || !SimulationStepper::DoesInstanceExist())
        return;
    m_Stepper = SimulationStepper::get_Instance();
    m_StepRun = TimelineStepRun::Join(m_Stepper->afterStepPhase5, this);
}

void AnimationTimeline::OnDestroy()
{
    NamedStateListener::OnDestroy();
    if (m_StepRun && m_Stepper)
        m_StepRun->Leave(m_Stepper->afterStepPhase5, this);
}

Ref<System::Object> AnimationTimeline::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> AnimationTimeline::Initialize()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    BindTargets(get_transform());
}

void AnimationTimeline::BindTargets(Ref<QuarnEngine::Transform> node)
{
    if (!node)
        return;
    Ref<System::Array<ITimelineTarget>> targets = node->get_gameObject()->GetComponents<ITimelineTarget>();
    for (int32_t i = 0; i < targets->Length(); ++i)
        BindTarget((*targets)[i]);
    const int32_t children = node->get_childCount();
    for (int32_t i = 0; i < children; ++i)
    {
        Ref<QuarnEngine::Transform> child = node->GetChild(i);
        // A child with a timeline of its own is that timeline's to drive.
        if (!(child->get_gameObject()->GetComponent<AnimationTimeline>()))
            BindTargets(child);
    }
}

void AnimationTimeline::BindTarget(Ref<ITimelineTarget> target)
{
    if (target)
        target->Bind(this);
}

inline bool AnimationTimeline::IsSimulating()
{
    // A plain reference test: this runs for every timeline at every step, and the broadcaster lives as
    // long as the level's objects.
    if (!broadcaster)
        return false;
    const LevelState state = broadcaster->get_State();
    return LevelStates::IsRunning(state);
}

inline bool AnimationTimeline::TakesStep(float& delta)
{
    if (!isRunning || !IsSimulating())
        return false;
    // The stepper it follows knows the length of the step it is making.
    const float step = m_Stepper ? m_Stepper.Get()->CurrentStepLength() : SimulationStepper::GetFixedDeltaTime();
    delta = isReversed ? -step : step;
    return true;
}

inline void AnimationTimeline::AdvanceTime(float delta)
{
    time = std::max(time + delta, 0.0f);
    if (time == 0.0f && isReversed)
    {
        isReversed = false;
        Stop();
    }
}

void AnimationTimeline::Step()
{
    if (float delta = 0.0f; TakesStep(delta))
        AddTime(delta);
}

void AnimationTimeline::StepEach(const std::vector<AnimationTimeline*>& timelines)
{
    // Borrowed: nothing dies on this thread while they step, also when one leaves the run or a handler
    // unsubscribes (its old delegate waits for the next safe point), so the handlers are told in this
    // scope.
    ScriptRuntime::SafePointScope noDestruction;
    // Read afresh after each running timeline, whose handlers may make a timeline join or leave; a
    // stopped one makes no call.
    AnimationTimeline* const* items = timelines.data();
    size_t count = timelines.size();
    for (size_t i = 0; i < count; ++i)
    {
        AnimationTimeline* timeline = items[i];
        if (!timeline->isRunning)
            continue;
        if (float delta = 0.0f; timeline->TakesStep(delta))
        {
            timeline->AdvanceTime(delta);
            if (!timeline->timeChanged.IsNull())
                timeline->timeChanged.Get()->Invoke(timeline->time);
        }
        items = timelines.data();
        count = timelines.size();
    }
}

void AnimationTimeline::AddTime(float delta)
{
    AdvanceTime(delta);
    if (!timeChanged.IsNull())
        TellTime();
}

void AnimationTimeline::TellTime()
{
    // Borrowed: a handler that unsubscribes leaves the old delegate to the next safe point.
    ScriptRuntime::SafePointScope noDestruction;
    timeChanged.Get()->Invoke(time);
}

void AnimationTimeline::StartSound(const Ref<System::String>& soundId, Ref<SoundReference>& sound)
{
    if (System::String::IsNullOrEmpty(soundId.Get()))
        return;
    if (!sound)
        sound = ScriptRuntime::New<SoundReference>();
    // The toolkit's audio objects are not pooled: the reference keeps them as plain references.
    sound->Set(OstrevanAudio::AudioController::Play(soundId), true);
}

void AnimationTimeline::StopSound(const Ref<SoundReference>& sound)
{
    if (!sound)
        return;
    if (Ref<OstrevanAudio::AudioObject> playing = sound->Get(); playing)
        playing->Stop();
}

void AnimationTimeline::PlayForward()
{
    // A group plays all its timelines at once, most of them silent.
    if (forwardSoundId)
        StartSound(forwardSoundId, forwardSound);
    isReversed = false;
    isRunning = true;
}

void AnimationTimeline::PlayBackward()
{
    if (!(time > 0.0f))
        return;
    isRunning = true;
    isReversed = true;
    if (backwardSoundId)
        StartSound(backwardSoundId, backwardSound);
}

void AnimationTimeline::StopRunningOrSounds()
{
    if (isRunning)
    {
        if (IsSimulating() && isReversed && time > 0.0f)
            return;
        isRunning = false;
    }
    // Most timelines never played a sound.
    if (forwardSound)
        StopSound(forwardSound);
    if (backwardSound)
        StopSound(backwardSound);
}

void AnimationTimeline::Rewind()
{
    isRunning = false;
    time = 0.0f;
    AddTime(0.0f);
}

void AnimationTimeline::OnStateEvent1(LevelState previous, LevelState state)
{
    NamedStateListener::OnStateEvent1(previous, state);
    // A run starts from 0 with the timelines that start by themselves; building rewinds them stopped. The
    // sounds are left alone.
    if (LevelStates::IsRunning(state) || LevelStates::IsBuilding(state))
        Rewind();
    if (LevelStates::IsRunning(state))
        isRunning = startsRunning;
}

void AnimationTimeline::OnEnterOverlayOne()
{
    NamedStateListener::OnEnterOverlayOne();
    Stop();
}

void AnimationTimeline::OnEnterOverlayTwo()
{
    NamedStateListener::OnEnterOverlayTwo();
    Stop();
}

} // namespace Brenvik
