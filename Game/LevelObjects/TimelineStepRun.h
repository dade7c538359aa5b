#pragma once
// TimelineStepRun: the timelines that subscribed to a step event one right after another, stepped by one
// callback of the event in the order they joined. A timeline joins the run whose callback is the event's
// last, else a new run subscribed at the event's end, so the event calls every step in the order the
// timelines' own callbacks would have run, and a callback subscribed between two timelines splits them
// into two runs. The run holds its timelines in a list, and walks a plain array of the same timelines kept
// beside it by Join and Leave (the list's references keep them alive). Main thread only.
#include "Game/LevelRuntime/GameEvent.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <vector>

namespace Brenvik
{
class AnimationTimeline;

class TimelineStepRun final : public System::Object
{
    SCRIPT_CLASS(TimelineStepRun, System::Object)

public:
    void Ctor();

    // The run the timeline joined: the one the event calls last, else a new one subscribed at its end.
    static Ref<TimelineStepRun> Join(const Ref<GameEvent>& stepEvent, Ref<AnimationTimeline> timeline);
    // The timeline leaves the run (its first entry); the run leaves the event with its last timeline.
    void Leave(const Ref<GameEvent>& stepEvent, Ref<AnimationTimeline> timeline);
    // Each timeline's step in list order, the count read afresh (one that joins while they step runs in
    // this pass; one that leaves skips the next, as the event's own raise does).
    void Step();

private:
    SCRIPT_HIDDEN void Add(const Ref<AnimationTimeline>& timeline);

    // Changed only by Join and Leave, which keep m_Walked the same timelines in the same order.
    Ref<System::Collections::Generic::List<AnimationTimeline>> m_Timelines;
    SCRIPT_HIDDEN std::vector<AnimationTimeline*> m_Walked;
    Ref<System::Action<>> m_Step;
};
} // namespace Brenvik
