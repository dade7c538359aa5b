#pragma once
// AnimationTimeline: a clock in simulation seconds (never below 0) that drives the moving parts below it
// (its ITimelineTargets, down to children with a timeline of their own). It advances by the stepper's fixed
// step after each simulation step, forward or backward, only while it runs and the level is in a run
// (kSimulation, kSecondary), so a rerun replays the same motion and any other state freezes it. Entering a
// run rewinds it and starts it when startsRunning; entering a building state rewinds it stopped; entering
// an overlay (kOverlayOne, kOverlayTwo) stops it. A timeline running backward during a run cannot be
// stopped until it reaches 0, where it stops by itself.
// Starting forward or backward plays that direction's sound. Main thread only.
#include "Game/LevelState/NamedStateListener.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "Libraries/StandardScripts/Pooling/PoolableReference.h"

#include <cstdint>
#include <vector>

namespace Brenvik
{
class ITimelineTarget;
class SimulationStepper;
class TimelineStepRun;

using TimeChanged = System::Action<float>;

class AnimationTimeline final : public NamedStateListener
{
    SCRIPT_CLASS(AnimationTimeline, NamedStateListener)

public:
    void Ctor();

    // While playing: steps with the stepper (after each physics step), in the run of timelines that
    // subscribed one after another.
    void Awake() override;
    void OnDestroy();
    // Waits for the broadcaster, then binds the targets below it.
    Ref<System::Object> OnInitialize() override;
    void BindTargets(Ref<QuarnEngine::Transform> node);
    void BindTarget(Ref<ITimelineTarget> target);

    void Step();
    // Step of each timeline in order, the count read afresh (a run's step, over the run's own array).
    SCRIPT_HIDDEN static void StepEach(const std::vector<AnimationTimeline*>& timelines);
    void AddTime(float delta);
    // Runs on in its direction, without a sound.
    void Run() { isRunning = true; }
    void PlayForward();
    void PlayBackward();
    // In line for the common case, a stopped timeline without sounds: the groups stop every timeline at
    // every step once their cycle is over.
    void Stop()
    {
        if (HasAnythingToStop())
            StopRunningOrSounds();
    }
    // Whether Stop has anything to do: a run or a sound reference (the sound may be over).
    SCRIPT_HIDDEN bool HasAnythingToStop() const
    {
        // One test for both references: most timelines have neither.
        return isRunning || (reinterpret_cast<uintptr_t>(forwardSound.GetObject()) |
                             reinterpret_cast<uintptr_t>(backwardSound.GetObject())) != 0;
    }
    void Rewind();

    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnEnterOverlayOne() override;
    void OnEnterOverlayTwo() override;

    SCRIPT_EVENT_ON(TimeChanged, timeChanged, TimeChanged)
    float get_Time() { return time; }
    bool get_IsRunning() { return isRunning; }
    bool get_IsReversed() { return isReversed; }

    bool startsRunning = true;
    Ref<TimeChanged> timeChanged;
    float time = 0.0f;
    bool isRunning = false;
    bool isReversed = false;
    Ref<System::String> forwardSoundId;
    Ref<System::String> backwardSoundId;
    Ref<Ostrevan::PoolableReference<OstrevanAudio::AudioObject>> forwardSound;
    Ref<Ostrevan::PoolableReference<OstrevanAudio::AudioObject>> backwardSound;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN bool IsSimulating();
    // Whether a step moves the timeline now (running, in a run), and by how much.
    SCRIPT_HIDDEN bool TakesStep(float& delta);
    // AddTime without telling the handlers.
    SCRIPT_HIDDEN void AdvanceTime(float delta);
    SCRIPT_HIDDEN void StopRunningOrSounds();
    // Tells timeChanged's handlers the time (there are some).
    SCRIPT_HIDDEN void TellTime();
    SCRIPT_HIDDEN static void StartSound(const Ref<System::String>& soundId,
                                         Ref<Ostrevan::PoolableReference<OstrevanAudio::AudioObject>>& sound);
    SCRIPT_HIDDEN static void StopSound(const Ref<Ostrevan::PoolableReference<OstrevanAudio::AudioObject>>& sound);

    Ref<TimelineStepRun> m_StepRun;
    Ref<SimulationStepper> m_Stepper;
};
} // namespace Brenvik
