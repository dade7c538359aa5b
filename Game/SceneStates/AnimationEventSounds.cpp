/*
 * Turns a named animation event into a timed run of sounds. Awake indexes the configured sets by
 * event name and finds the animator; OnSoundEvent looks a set up there and starts Sequence as a
 * coroutine. Sequence hands entries that are due to PlayEntry or PlayEntryIfIdle. Awake has to run
 * first, since without its dictionary and animator an event does nothing.
 */
#include "Game/SceneStates/AnimationEventSounds.h"

#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"

namespace Brenvik
{
using OstrevanAudio::AudioController;

void AnimationEventSounds::Awake()
{
    setsByName = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, SoundEventSet>>();
    const int32_t count = soundConfig && soundConfig->soundSets ? soundConfig->soundSets->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<SoundEventSet> set = (*soundConfig->soundSets)[i];
        if (!set || !set->eventName)
            continue;
        // A repeated name would end the set-up before the animator is found, silencing every set.
        if (setsByName->ContainsKey(set->eventName))
        {
            QuarnEngine::Debug::LogError(System::String::FromUtf8("Animation event sounds \"" +
                                                                  get_gameObject()->get_name()->ToUtf8() +
                                                                  "\": a second sound set is named \"" +
                                                                  set->eventName->ToUtf8() + "\"; the first is kept"));
            continue;
        }
        setsByName->Add(set->eventName, set);
    }
    animator = GetComponent<QuarnEngine::Animator>();
}

void AnimationEventSounds::OnSoundEvent(Ref<System::String> eventName)
{
    if (!animator)
        return;
    if (animator->GetCurrentAnimatorStateInfo(0).get_speed() == 0.0f)
        return;
    Ref<SoundEventSet> set;
    // An unknown name returns before StopAllCoroutines, so the running sequence plays on.
    if (!setsByName || !eventName || !setsByName->TryGetValue(eventName, ScriptRuntime::Out(set)))
        return;
    StopAllCoroutines();
    StartCoroutine(Sequence(set));
}

void AnimationEventSounds::StopSounds()
{
    StopAllCoroutines();
}

Ref<System::Collections::IEnumerator> AnimationEventSounds::Sequence(Ref<SoundEventSet> set)
{
    auto pending = ScriptRuntime::New<System::Collections::Generic::List<TimedSound>>();
    // The schedule is copied because entries are removed as they play, which would otherwise
    // change the list BuildSchedule returned.
    Ref<System::Collections::Generic::List<TimedSound>> built = set->BuildSchedule();
    for (int32_t i = 0; i < built->Count(); ++i)
        pending->Add((*built)[i]);
    float elapsed = 0.0f;
    while (pending->Count() > 0)
    {
        for (int32_t i = 0; i < pending->Count();)
        {
            Ref<TimedSound> entry = (*pending)[i];
            if (entry->time <= elapsed && !System::String::IsNullOrEmpty(entry->audioId.Get()))
            {
                // i is not advanced here: after index 0 is removed, the next entry sits at index 0
                // and would be skipped.
                pending->RemoveAt(i);
                if (entry->playOverlapping)
                    PlayEntry(entry);
                else
                    PlayEntryIfIdle(entry);
                continue;
            }
            ++i;
        }
        // At multiplier 0.5 a frame of 0.02 s adds 0.01, so a sound set at 1 plays about 2 s after
        // the event. Without an animator the time stands still.
        const float multiplier = animator
                                     ? animator->GetCurrentAnimatorStateInfo(0).get_speedMultiplier()
                                     : 0.0f;
        elapsed += QuarnEngine::Time::get_deltaTime() * multiplier;
        co_yield nullptr;
    }
}

void AnimationEventSounds::PlayEntry(Ref<TimedSound> entry)
{
    if (entry->asMusic)
        AudioController::MusicPlay(entry->audioId, 1.0f, 0.0f, 0.0f);
    else
        AudioController::Play(entry->audioId);
}

// Tests the audio id, not the entry, so the same id started elsewhere also counts as playing.
// Sequence has already removed the entry, so it is dropped, not postponed.
void AnimationEventSounds::PlayEntryIfIdle(Ref<TimedSound> entry)
{
    if (!AudioController::IsEntryPlaying(entry->audioId))
        PlayEntry(entry);
}
} // namespace Brenvik
