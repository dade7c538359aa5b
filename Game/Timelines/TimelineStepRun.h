#pragma once
// TimelineStepRun: the timelines that subscribed to a step event one right after another, stepped by one
// callback of the event in the order they joined (see GameEventRun), so the event calls every step in the
// order the timelines' own callbacks would have run. The run holds its timelines in a list, and walks a
// plain array of the same timelines kept beside it by Join and Leave (the list's references keep them
// alive). Main thread only.
#include "Game/Events/GameEvent.h"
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

    // What GameEventRun asks of a run.
    SCRIPT_HIDDEN void Add(const Ref<AnimationTimeline>& timeline);
    SCRIPT_HIDDEN void Remove(const Ref<AnimationTimeline>& timeline);
    SCRIPT_HIDDEN bool IsEmpty() const { return m_Walked.empty(); }
    SCRIPT_HIDDEN const Ref<System::Action<>>& StepCallback() const { return m_Step; }

private:
    // Changed only by Add and Remove, which keep m_Walked the same timelines in the same order.
    Ref<System::Collections::Generic::List<AnimationTimeline>> m_Timelines;
    SCRIPT_HIDDEN std::vector<AnimationTimeline*> m_Walked;
    Ref<System::Action<>> m_Step;
};
} // namespace Brenvik
