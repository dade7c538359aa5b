#pragma once
// TimelineMover: the base of the movers that pose the bodies of their children from the time of the animation
// timeline above them (the first one on their own object or a parent). Each child's bodies (FarseerRigidbody,
// inactive ones included) become entries with the child's MoverPhase offset, in child order; a child without bodies
// is skipped. Every main state entry poses the bodies at time 0. Evaluate runs inside the timeline's step, within
// the simulation step. Main thread.
#include "Game/LevelState/NamedStateListener.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Timelines/MoverEntry.h"

#include <cstdint>

namespace Brenvik
{
class AnimationTimeline;

class TimelineMover : public NamedStateListener
{
    SCRIPT_CLASS(TimelineMover, NamedStateListener)

public:
    void Ctor();

    Ref<System::Object> OnInitialize() override;
    void OnStateEvent1(LevelState previous, LevelState state) override;
    void Rebuild();
    virtual void Evaluate(float time) {}
    // Drops the first entry of that body; the entries are rebuilt at every later main state entry.
    void RemoveBody(Ref<FarseerRigidbody> body);
    float StartOffset() { return startOffset; }

    float startOffset = 0.0f;
    Ref<AnimationTimeline> timeline;
    Ref<System::Collections::Generic::List<MoverEntry>> entries;
    bool needsRebuild = false;

protected:
    // After the first rebuild, before the mover follows its timeline.
    virtual void OnEntriesBuilt() {}

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    void OnTimeChanged(float time) { Evaluate(time); }
};
} // namespace Brenvik
