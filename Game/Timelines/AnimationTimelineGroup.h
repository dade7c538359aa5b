#pragma once
// AnimationTimelineGroup: runs the timelines registered with it together and decides what happens when one
// cycle is over (the first timeline's time reaching the cycle length, the longest duration of the
// timelines' ITimelineDuration providers): mode 0 (loop) rewinds them, modes 1 (once, the default) to 4
// stop them, other modes do nothing. The check runs after each simulation step, only in a run (kSimulation,
// 3); an empty group never ends a cycle, and a cycle length of -1 or less switches the check off. The
// cycle length is computed at start and whenever the level leaves the editing state. Main thread only.
#include "Game/LevelState/StateListenerBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class AnimationTimeline;
class SimulationStepper;

// The group's mode: what the end of a cycle and a switch-off do.
namespace TimelineGroupMode
{
constexpr int32_t kLoop = 0;
constexpr int32_t kOnce = 1;
constexpr int32_t kResetWhenOff = 2;
constexpr int32_t kStopWhenOff = 3;
constexpr int32_t kReverseWhenOff = 4;
} // namespace TimelineGroupMode

class AnimationTimelineGroup : public StateListenerBehaviour
{
    SCRIPT_CLASS(AnimationTimelineGroup, StateListenerBehaviour)

public:
    void Ctor();

    void Awake() override;
    void OnDestroy();
    // Waits for the broadcaster and the end of the frame (the timelines have registered by then), then
    // computes the cycle length.
    Ref<System::Object> OnInitialize() override;

    // Appends the timeline unless it is listed.
    void Register(Ref<AnimationTimeline> timeline);
    virtual void PlayAll();
    virtual void ResetAll();
    virtual void ReverseAll();
    virtual void StopAll();
    // The first timeline's time; -1 without timelines.
    float CurrentTime();
    float ComputeCycleLength();
    void CheckCycleEnd();
    void OnStateEvent1(LevelState previous, LevelState state) override;

    int32_t mode = TimelineGroupMode::kOnce;
    Ref<System::Collections::Generic::List<AnimationTimeline>> timelines;
    float cycleLength = 0.0f;

protected:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeGroup();

private:
    Ref<System::Action<>> m_CheckCycleEnd;
    Ref<SimulationStepper> m_Stepper;
};
} // namespace Brenvik
