#pragma once
// Timelines in the level scene of the switch tests (the stepper's fixed step 0.02 s): timelines on objects
// of their own with a probe target (recording the times it hears, its duration given), plain and switched
// groups, and state entries announced as the level's code announces them.
#include "Game/Switches/SwitchedTimelineGroup.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"
#include "Game/Tests/LevelObjectTestScripts.h"
#include "Game/Timelines/AnimationTimeline.h"
#include "Game/Timelines/AnimationTimelineGroup.h"

#include <cstdint>

namespace GameTests
{
class TimelineSceneFixture : public SwitchSceneFixture
{
public:
    struct Timed
    {
        Ref<Brenvik::AnimationTimeline> timeline;
        Ref<TimelineProbe> probe;
    };

    // A timeline with a probe of that duration on its own object (a negative duration: a probe that is no
    // duration provider, on a child), initialised (kBuilding).
    Timed MakeTimeline(float duration = 1.0f, bool startsRunning = true);
    // A group (a switched one over a hand-set switch state when switched) of that mode with the timelines
    // registered, initialised.
    template <class T> Ref<T> MakeGroup(int32_t mode, std::initializer_list<Timed> timed)
    {
        Ref<QuarnEngine::GameObject> holder = Holder("Group");
        if constexpr (std::is_same_v<T, Brenvik::SwitchedTimelineGroup>)
            m_Switch = holder->AddComponent<ManualSwitchState>();
        Ref<T> group = holder->AddComponent<T>();
        group->mode = mode;
        for (const Timed& t : timed)
            group->Register(t.timeline);
        holder->SetActive(true);
        Steps(3);
        return group;
    }
    // An announced state change, forced as the level's code makes it.
    void Enter(Brenvik::LevelState state) { m_Scene.broadcaster->ChangeState(state, true); }

    Ref<ManualSwitchState> m_Switch;

private:
    Ref<QuarnEngine::GameObject> Holder(const char* name);
};
} // namespace GameTests
