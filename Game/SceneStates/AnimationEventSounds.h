#pragma once
// AnimationEventSounds: plays a set of timed sounds when an animation event of the object's animator
// names it, each at its time of state time after the event (time runs at layer 0's speed multiplier, so
// sounds keep step with a slowed or hastened animation). One sequence at a time: a new event ends the
// running one; an event while layer 0's state has speed 0 (or without an animator) is ignored and
// ends nothing. Sets are looked up by event name; a second set of a name is refused with an error and
// the first kept. Main thread.
#include "Game/SceneStates/SoundEvents/SoundEventConfig.h"
#include "Game/SceneStates/SoundEvents/SoundEventSet.h"
#include "Game/SceneStates/SoundEvents/TimedSound.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class AnimationEventSounds final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AnimationEventSounds, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    // The animation event handler.
    void OnSoundEvent(Ref<System::String> eventName);
    void StopSounds();
    static void PlayEntry(Ref<TimedSound> entry);
    static void PlayEntryIfIdle(Ref<TimedSound> entry);

    Ref<SoundEventConfig> soundConfig;
    Ref<System::Collections::Generic::Dictionary<System::String, SoundEventSet>> setsByName;
    Ref<QuarnEngine::Animator> animator;

private:
    Ref<System::Collections::IEnumerator> Sequence(Ref<SoundEventSet> set);
};
} // namespace Brenvik
