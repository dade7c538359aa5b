#pragma once
// AudioObject: the component behind one playing sound. The controller puts a variant of an entry on it
// and starts its primary AudioSource; from then on it runs on its own clock: it applies its fade envelopes
// and its category's and controller's volume, fades out near the variant's end, pauses and resumes,
// notices the end of its sound, calls onFinished, reports a track's end to the controller and returns to
// the pool. The pool may run Awake and OnDestroy on one object many times, so both leave a complete idle
// object. A chaining entry plays variant after variant sample-exactly on the DSP clock: the next one is
// scheduled on the object's other source (made on the first switch) while the current one ends.
// Main thread only.
#include "Libraries/AudioToolkit/FadeEnvelope.h"
#include "Libraries/AudioToolkit/SoundModel.h"
#include "Libraries/StandardScripts/Behaviours/RegisteredComponent.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/BindingAttributes.h"

#include <cstdint>

namespace OstrevanAudio
{
using ScriptRuntime::Ref;
class AudioController;
class AudioObject;

// Which of the controller's channels an object plays on.
enum class AudioChannel : int32_t
{
    Sound = 0,
    Music = 1,
    Ambient = 2,
};

// (the audio object whose sound ended by itself)
using PlaybackFinishedHandler = System::Action<Ref<AudioObject>>;

class SCRIPT_ATTR(ComponentMenu("Ostrevan/Audio/AudioObject")) AudioObject final : public Ostrevan::RegisteredComponent
{
    SCRIPT_CLASS(AudioObject, Ostrevan::RegisteredComponent)

public:
    // A scheduled start paused before it came is moved this far ahead until the pause ends.
    SCRIPT_HIDDEN static constexpr double kPausedScheduleTime = 9000000000.0;
    // A chained start is scheduled this much later than reckoned: the DSP clock truncates a time to whole
    // samples, and the play position, a float, may fall a fraction of a sample short of where it is.
    SCRIPT_HIDDEN static constexpr double kChainStartNudge = 2e-6;
    // Without its own fade-out length, a variant with an end time fades out (at once) this long before it.
    SCRIPT_HIDDEN static constexpr float kEndTimeLead = 0.1f;

    // Volumes are linear; engine sources take them raised to 1.6.
    static float ToSourceVolume(float volume);
    static float FromSourceVolume(float volume);
    static float SemitonesToPitch(float semitones);
    static float PitchToSemitones(float pitch);

    // Engine messages; see the header's note on the pool.
    void Awake() override;
    void OnEnable();
    void OnDisable();
    void Update();
    void OnDestroy() override;

    // Plays the primary source's clip after delay seconds, or at an audio DSP time.
    void Play(float delay);
    void PlayAtDspTime(double dspTime);
    void FadeIn(float length);
    // A negative length is the variant's own fade-out length.
    void FadeOut(float length, float startAfter);
    void FadeOut(float length) { FadeOut(length, 0.0f); }
    // With the variant's own fade-out; a negative length is the variant's, 0 stops at once; a delay waits
    // that many seconds of game time first.
    void Stop() { Stop(-1.0f, 0.0f); }
    void Stop(float fadeOutLength) { Stop(fadeOutLength, 0.0f); }
    void Stop(float fadeOutLength, float delay);
    void Pause();
    // Paused after a fade-out of that length; only the latest pause request acts.
    void Pause(float fadeOutLength);
    void Unpause();
    void Unpause(float fadeInLength);
    // Lets a chain end: modes looping a variant stop looping it (the next-to-last mode then plays its
    // last variant once); the other chaining modes chain no further.
    void FinishChain();
    // Plays another entry on this object, at its place and under its parent; an unknown id is warned of.
    void PlayOther(Ref<System::String> otherEntryID, float delay, float volume, float startTime);
    // Has the controller play an entry on the DSP clock when this sound ends.
    Ref<AudioObject> PlayAfterThis(Ref<System::String> otherEntryID, double deltaDspTime, float volume, float startTime);
    // Stops both sources, marks the object inactive and hands its game object to the pool.
    void ReturnToPool();

    bool IsPlaying();
    bool IsPrimaryPlaying();
    bool IsSecondaryPlaying();
    // Without countFadingToPause, a pause still fading out does not count.
    bool IsPaused(bool countFadingToPause);
    bool IsPaused() { return IsPaused(true); }
    bool IsFadingOut() { return primaryEnvelope->IsFadingOut(); }
    bool IsFadeOutFinished() { return primaryEnvelope->IsFadeOutFinished(); }
    bool HasFadeOut() { return primaryEnvelope->HasFadeOut(); }
    bool IsFadingIn() { return primaryEnvelope->IsFadingIn(); }
    // Seconds from the variant's start offset to its end time or the clip's end; 0 without a clip.
    float PlayLength();
    float get_PlayPosition();
    void set_PlayPosition(float value);
    float RemainingTime() { return PlayLength() - get_PlayPosition(); }
    float get_Volume();
    void set_Volume(float value);
    float GetVolume() { return get_Volume(); }
    float get_DefinitionVolume();
    void set_DefinitionVolume(float value);
    float get_CategoryVolume();
    // Entry x category x controller volume (0 for a sound while effects are muted), and with the fade.
    float VolumeWithoutFade();
    float VolumeWithFade() { return VolumeWithoutFade() * primaryFade; }
    float get_pitch();
    void set_pitch(float value);
    float get_pan();
    void set_pan(float value);
    bool StopsAfterFadeOut() { return stopAfterFadeOut && !fadingToPause; }
    // Whether the category or one of its parents has that name.
    bool IsInCategory(Ref<System::String> categoryName);
    Ref<SoundEntry> get_entry();
    // The entry of the variant on the primary source, else of the one on the secondary source.
    SCRIPT_HIDDEN Ref<SoundEntry> CarriedEntry();
    float get_variantStartAt() { return variant ? variant->startAt : 0.0f; }
    float get_variantEndAt() { return variant ? variant->endAt : 0.0f; }
    // Both volumes written to the sources from the present volume and fades.
    void ApplyVolume();
    // The primary source's volume with an extra factor (the controller's initial fade).
    void ApplyPrimaryVolume(float factor);

    Ref<System::String> get_entryID() { return entryID; }
    void set_entryID(Ref<System::String> value) { entryID = value; }
    Ref<SoundCategory> get_category() { return category; }
    void set_category(Ref<SoundCategory> value) { category = value; }
    int32_t get_channel() { return channel; }
    void set_channel(int32_t value) { channel = value; }
    Ref<AudioVariant> get_variant() { return variant; }
    void set_variant(Ref<AudioVariant> value) { variant = value; }
    Ref<PlaybackFinishedHandler> get_onFinished() { return onFinished; }
    void set_onFinished(Ref<PlaybackFinishedHandler> value) { onFinished = value; }
    bool get_stopAfterFadeOut() { return stopAfterFadeOut; }
    void set_stopAfterFadeOut(bool value) { stopAfterFadeOut = value; }
    Ref<QuarnEngine::AudioSource> get_primarySource() { return primarySource; }
    Ref<QuarnEngine::AudioSource> get_secondarySource() { return secondarySource; }
    double get_playCallClock() { return playCallClock; }
    void set_playCallClock(double value) { playCallClock = value; }
    double get_startSystemTime() { return startSystemTime; }
    void set_startSystemTime(double value) { startSystemTime = value; }
    double get_clock() { return clock; }
    double get_scheduledDspTime() { return scheduledDspTime; }
    // Also moves the primary source's scheduled start.
    void set_scheduledDspTime(double value);
    void set_endCheckSuspended(bool value) { endCheckSuspended = value; }
    void SuspendEndCheck(bool value) { endCheckSuspended = value; }

    Ref<System::String> entryID;
    Ref<SoundCategory> category;
    int32_t channel = 0; // an AudioChannel
    Ref<AudioVariant> variant;
    Ref<AudioVariant> secondaryVariant;
    Ref<PlaybackFinishedHandler> onFinished;
    int32_t pauseRequestCount = 0;
    bool sourcesSwapped = false;
    float entryVolume = 1.0f;
    float primaryFade = 1.0f;
    float secondaryFade = 1.0f;
    float callerVolume = 1.0f;
    bool paused = false;
    bool endCheckSuspended = false;
    Ref<FadeEnvelope> primaryEnvelope;
    Ref<FadeEnvelope> secondaryEnvelope;
    double playCallClock = -1.0;
    double startClock = -1.0;
    double startSystemTime = -1.0;
    double scheduledDspTime = -1.0;
    double clock = 0.0;
    bool inactive = true;
    bool stopRequested = false;
    bool chainFinishing = false;
    int32_t chainedPlays = 0;
    bool stopAfterFadeOut = true;
    bool fadingToPause = false;
    double pausedScheduleDelay = -1.0;
    Ref<AudioController> controller;
    bool isTrack = false;
    float savedMinDistance = 1.0f;
    float savedMaxDistance = 500.0f;
    float savedSpatialBlend = 0.0f;
    Ref<QuarnEngine::Audio::AudioMixerGroup> savedMixerGroup;
    int32_t lastVariantIndex = -1; // the picker's slot when a play reuses the object; -1: no pick
    Ref<QuarnEngine::AudioSource> primarySource;
    Ref<QuarnEngine::AudioSource> secondarySource;
    bool primaryWasPlaying = false;
    bool secondaryWasPlaying = false;
    bool resumePrimaryOnEnable = false;
    bool primaryPlayingLastFrame = false;
    bool resumeSecondaryOnEnable = false;
    bool secondaryPlayingLastFrame = false;

private:
    SCRIPT_HIDDEN void Reset();
    SCRIPT_HIDDEN void ClearReferences();
    SCRIPT_HIDDEN void BeginPlaying();
    SCRIPT_HIDDEN void StopNow();
    SCRIPT_HIDDEN void PauseNow();
    SCRIPT_HIDDEN void UnpauseNow();
    SCRIPT_HIDDEN void UpdateFades();
    SCRIPT_HIDDEN void FadeOutNearTheEnd();
    SCRIPT_HIDDEN float ShapeFade(float fade);
    // Exchanges the two sources with their variants, envelopes and fades; makes the secondary first.
    SCRIPT_HIDDEN void SwitchSources();
    SCRIPT_HIDDEN void AddSecondarySource();
    SCRIPT_HIDDEN bool IsChaining();
    // Schedules the entry's next variant on the other source where the present one ends.
    SCRIPT_HIDDEN void ChainNextVariant();
    SCRIPT_HIDDEN Ref<AudioController> GoverningController();
    Ref<System::Collections::IEnumerator> StopAfter(float delay, float fadeOutLength);
    Ref<System::Collections::IEnumerator> PauseAfterFade(float fadeOutLength, int32_t request);
};
} // namespace OstrevanAudio
