/*
 * Plays one sound at a time on a pooled game object, with a second source that lets one variant
 * overlap the next. A play call sets the start times and clears the inactive flag; from then on
 * Update advances the object's own clock, feeds it to both fade envelopes and decides whether to
 * chain, fade, report the end or go back to the pool. Fades, stops and chains act on the primary
 * side, so code that needs the secondary side switches the two, works, and switches back. The
 * clock stands still during a pause, which freezes any fade measured on it.
 */
#include "Libraries/AudioToolkit/AudioObject.h"

#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/AudioMessages.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Packages/Veldtype/util/VLD_GenericHelpers.h"
#include "ScriptAPI/Audio/AudioSettings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <algorithm>
#include <cmath>

namespace OstrevanAudio
{
namespace AudioObjectCpp
{
constexpr float kHalfPi = 3.1415927f * 0.5f;
constexpr float kLn2 = 0.6931472f;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// A missing source counts as not playing, so the queries built on this need no null check of their
// own.
bool Plays(const Ref<QuarnEngine::AudioSource>& source)
{
    return source && source->get_isPlaying();
}
} // namespace AudioObjectCpp

// Bends a linear volume into the value set on a source: 0.5 becomes about 0.33, while 0 and 1 stay
// as they are.
float AudioObject::ToSourceVolume(float volume)
{
    return std::pow(volume, 1.6f);
}

// The exponent is 1 / 1.6, which makes this the exact inverse of ToSourceVolume: about 0.33 gives
// 0.5 again.
float AudioObject::FromSourceVolume(float volume)
{
    return std::pow(volume, 0.625f);
}

// Twelve semitones double the pitch factor: 12 gives 2.0, 0 gives 1.0 and -12 gives 0.5.
float AudioObject::SemitonesToPitch(float semitones)
{
    return std::pow(2.0f, semitones / 12.0f);
}

// Takes the base-2 logarithm as ln(pitch) / ln(2), so 2.0 gives 12 and 0.5 gives -12. The pitch
// must be above zero for the logarithm to be finite.
float AudioObject::PitchToSemitones(float pitch)
{
    return std::log(pitch) / AudioObjectCpp::kLn2 * 12.0f;
}

// ---- lifecycle ----

void AudioObject::Awake()
{
    // The envelopes must exist before Reset() runs below, since it calls both without a null
    // check.
    RegisteredComponent::Awake();
    if (primaryEnvelope)
        primaryEnvelope->Reset();
    else
        primaryEnvelope = ScriptRuntime::New<FadeEnvelope>();
    if (secondaryEnvelope)
        secondaryEnvelope->Reset();
    else
        secondaryEnvelope = ScriptRuntime::New<FadeEnvelope>();
    // Sources are looked up just once: the first found becomes primary, a second one secondary. If
    // they are already known but stand switched from an earlier use, they are switched back, so
    // the mixer group saved next is that of the original primary source.
    if (!primarySource)
    {
        Ref<System::Array<QuarnEngine::AudioSource>> sources = get_gameObject()->GetComponents<QuarnEngine::AudioSource>();
        if (sources->Length() == 0)
            QuarnEngine::Debug::LogError(AudioObjectCpp::Text("Audio: an audio object has no AudioSource"),
                                         Ref<QuarnEngine::Object>(this));
        else
        {
            primarySource = (*sources)[0];
            if (sources->Length() >= 2)
                secondarySource = (*sources)[1];
        }
    }
    else if (secondarySource && sourcesSwapped)
        SwitchSources();
    if (primarySource)
        savedMixerGroup = primarySource->get_outputAudioMixerGroup();
    // Reset() also drops the controller reference, so the controller has to be fetched after it.
    Reset();
    controller = AudioController::get_Instance();
}

// Lets go of the clips, the variant, the category and the finish handler. Once the variant is gone
// get_entry() returns null, so anything that depends on the entry has to be done before this call.
void AudioObject::ClearReferences()
{
    controller = Ref<AudioController>();
    if (primarySource)
        primarySource->set_clip(Ref<QuarnEngine::AudioClip>());
    if (secondarySource)
    {
        secondarySource->set_playOnAwake(false);
        secondarySource->set_clip(Ref<QuarnEngine::AudioClip>());
    }
    variant = Ref<AudioVariant>();
    category = Ref<SoundCategory>();
    onFinished = Ref<PlaybackFinishedHandler>();
}

// Puts the playback state back to that of an object that has not played yet. The object stays
// inactive, and Update idle, until BeginPlaying().
void AudioObject::Reset()
{
    ClearReferences();
    clock = 0.0;
    if (primarySource)
        primarySource->set_playOnAwake(false);
    if (secondarySource)
        secondarySource->set_playOnAwake(false);
    lastVariantIndex = -1;
    primaryEnvelope->Reset();
    secondaryEnvelope->Reset();
    // Negative means "not set": FadeIn and Update test these times with > 0, and chaining waits
    // for scheduledDspTime to be below 0.
    playCallClock = startClock = startSystemTime = scheduledDspTime = -1.0;
    inactive = true;
    stopRequested = chainFinishing = paused = endCheckSuspended = isTrack = fadingToPause = false;
    entryVolume = primaryFade = secondaryFade = callerVolume = 1.0f;
    chainedPlays = 0;
    stopAfterFadeOut = true;
    pausedScheduleDelay = -1.0;
    primaryWasPlaying = secondaryWasPlaying = false;
    resumePrimaryOnEnable = primaryPlayingLastFrame = false;
    resumeSecondaryOnEnable = secondaryPlayingLastFrame = false;
}

void AudioObject::OnDestroy()
{
    RegisteredComponent::OnDestroy();
    // Distances and spatial blend are put back only if the entry overrides them. The entry is
    // reached through the variant, so this comes before ClearReferences().
    if (Ref<SoundEntry> owner = get_entry(); owner && owner->overrideSpatialSettings)
        for (const Ref<QuarnEngine::AudioSource>& source : {primarySource, secondarySource})
            if (source)
            {
                source->set_minDistance(savedMinDistance);
                source->set_maxDistance(savedMaxDistance);
                source->set_spatialBlend(savedSpatialBlend);
            }
    ClearReferences();
    if (primarySource)
        primarySource->set_outputAudioMixerGroup(savedMixerGroup);
}

// Notes which sources should start again in OnEnable. It relies on what Update saw in its last
// frame rather than asking the sources now. An object that is inactive or fully paused notes
// nothing, so enabling it does not start a sound that was meant to be silent.
void AudioObject::OnDisable()
{
    if (inactive || (paused && !fadingToPause))
        return;
    resumePrimaryOnEnable = primarySource && primaryPlayingLastFrame;
    resumeSecondaryOnEnable = secondarySource && secondaryPlayingLastFrame;
}

void AudioObject::OnEnable()
{
    if (resumePrimaryOnEnable && primarySource)
    {
        // Cleared before playing, so one disable leads to one restart at most.
        resumePrimaryOnEnable = false;
        primarySource->Play();
    }
    if (resumeSecondaryOnEnable && secondarySource)
    {
        resumeSecondaryOnEnable = false;
        secondarySource->Play();
    }
}

// ---- play ----

void AudioObject::Play(float delay)
{
    if (!primarySource || !primarySource->get_clip())
    {
        QuarnEngine::Debug::LogError(AudioMessages::Naming("Audio: no clip to play on ", get_gameObject()->get_name()));
        return;
    }
    primarySource->PlayDelayed(delay);
    scheduledDspTime = -1.0;
    // The start is kept on two clocks: the object's own, which stops during a pause, and the
    // controller's. With clock at 3.0 and a delay of 0.5, startClock is 3.5.
    startClock = clock + delay;
    startSystemTime = AudioController::get_clockTime() + delay;
    BeginPlaying();
}

// Starts at an exact time of the audio system's clock. The distance from now to that time is
// carried over to the other two clocks: a dspTime of 100.25 at 100.0 puts the start 0.25 seconds
// ahead on both.
void AudioObject::PlayAtDspTime(double dspTime)
{
    if (!primarySource || !primarySource->get_clip())
    {
        QuarnEngine::Debug::LogError(AudioMessages::Naming("Audio: no clip to play on ", get_gameObject()->get_name()));
        return;
    }
    scheduledDspTime = dspTime;
    const double ahead = dspTime - QuarnEngine::AudioSettings::get_dspTime();
    startClock = clock + ahead;
    startSystemTime = AudioController::get_clockTime() + ahead;
    primarySource->PlayScheduled(dspTime);
    BeginPlaying();
}

// Shared last step of both play calls. Clearing inactive is what makes Update take up the object.
void AudioObject::BeginPlaying()
{
    inactive = false;
    playCallClock = clock;
    paused = false;
    primaryWasPlaying = secondaryWasPlaying = false;
    primaryEnvelope->Reset();
    // The envelope keeps the object's clock: a reset one would read this moment as time 0.
    primaryEnvelope->set_clock(clock);
}

// Moves the start on the source as well as in the field, so the two agree as long as there is a
// primary source.
void AudioObject::set_scheduledDspTime(double value)
{
    scheduledDspTime = value;
    if (primarySource)
        primarySource->SetScheduledStartTime(value);
}

// ---- fades ----

void AudioObject::FadeIn(float length)
{
    // The sound is still waiting for its start, so the fade is set to begin at that start; begun
    // now, it would be partly or wholly over before anything is heard.
    if (startClock > 0.0 && startClock - clock > 0.0)
    {
        primaryEnvelope->fadeInLength = length;
        primaryEnvelope->fadeInStart = startClock;
    }
    else
        primaryEnvelope->FadeIn(length, clock, !stopAfterFadeOut || fadingToPause);
    UpdateFades();
}

// Fades the primary side only. A negative length asks for the variant's own fade-out length, or 0
// without a variant. No length and no wait means an immediate stop, unless the fade is to end in a
// pause or stopAfterFadeOut is off; then the envelope takes a fade of length 0 instead.
void AudioObject::FadeOut(float length, float startAfter)
{
    if (length < 0.0f)
        length = variant ? variant->fadeOutLength : 0.0f;
    if (length > 0.0f || startAfter > 0.0f)
        primaryEnvelope->FadeOut(length, startAfter);
    else if (length == 0.0f)
    {
        if (stopAfterFadeOut && !fadingToPause)
            StopNow();
        else
            primaryEnvelope->FadeOut(0.0f, startAfter);
    }
}

// With the sine curve on, the result passes through FromSourceVolume so that the later
// ToSourceVolume cancels out and the source follows the plain sine. A fade of 0.5 gives sin(45
// degrees) = 0.707, returned as about 0.805, which ToSourceVolume turns back into 0.707.
float AudioObject::ShapeFade(float fade)
{
    if (controller && controller->useSineFadeCurve)
        return FromSourceVolume(std::sin(fade * AudioObjectCpp::kHalfPi));
    return fade;
}

// Reads both envelopes at the current clock and writes the volumes that result. This is also where
// a finished fade-out turns into a stop.
void AudioObject::UpdateFades()
{
    bool finished = false;
    const float fade = ShapeFade(primaryEnvelope->Factor(ScriptRuntime::Out(finished)));
    if (finished)
    {
        // A requested stop wins over chaining; without one, a chaining object carries on past its
        // finished fade.
        if (stopRequested)
        {
            StopNow();
            return;
        }
        if (!IsChaining())
        {
            if (stopAfterFadeOut && !fadingToPause)
                StopNow();
            return;
        }
    }
    primaryFade = fade;
    ApplyPrimaryVolume(1.0f);
    if (!secondarySource)
        return;
    bool secondaryFinished = false;
    const float secondary = ShapeFade(secondaryEnvelope->Factor(ScriptRuntime::Out(secondaryFinished)));
    // The end of the secondary fade stops that source alone; the primary one plays on.
    if (secondaryFinished)
        secondarySource->Stop();
    else if (secondary != secondaryFade)
    {
        secondaryFade = secondary;
        const float target = ToSourceVolume(VolumeWithoutFade() * secondaryFade);
        if (target != secondarySource->get_volume())
            secondarySource->set_volume(target);
    }
}

// Starts the primary side's fade-out once the position enters the last part of the sound: with a
// play length of 10 and a fade-out of 2, that is after 8 seconds.
void AudioObject::FadeOutNearTheEnd()
{
    if (!variant)
    {
        QuarnEngine::Debug::LogWarning(AudioObjectCpp::Text("Audio: an audio object plays without a variant"));
        return;
    }
    float lead = variant->fadeOutLength;
    // A variant cut off at endAt needs a small lead even without a fade, because its clip may run
    // on beyond that point. FadeOut is then called with a length of 0 or less.
    if (lead <= 0.0f)
        lead = variant->endAt > 0.0f ? kEndTimeLead : 0.0f;
    // HasFadeOut() keeps a fade already under way from being started afresh in each following
    // frame.
    if (lead > 0.0f && !primaryEnvelope->HasFadeOut() && get_PlayPosition() > PlayLength() - lead)
        FadeOut(variant->fadeOutLength, 0.0f);
}

// ---- stop and pause ----

void AudioObject::Stop(float fadeOutLength, float delay)
{
    // A delayed stop is not recorded here, as StopAfter calls Stop again with no delay and it is
    // recorded then.
    if (!inactive && delay <= 0.0f && (IsPlaying() || paused))
        AudioController::RecordStop(*this);
    // A fully paused object stops at once: its clock stands still, so a fade-out would never reach
    // its end.
    if (!fadingToPause && paused)
    {
        stopRequested = true;
        StopNow();
        return;
    }
    if (delay > 0.0f)
    {
        StartCoroutine(StopAfter(delay, fadeOutLength));
        return;
    }
    stopRequested = true;
    if (fadeOutLength < 0.0f)
        fadeOutLength = variant ? variant->fadeOutLength : 0.0f;
    if (fadeOutLength == 0.0f)
    {
        StopNow();
        return;
    }
    FadeOut(fadeOutLength, delay);
    // FadeOut works on the primary side, so the sides are switched for the second call and
    // switched back. The envelopes and variants move along with the sources.
    if (IsSecondaryPlaying())
    {
        SwitchSources();
        FadeOut(fadeOutLength, delay);
        SwitchSources();
    }
}

Ref<System::Collections::IEnumerator> AudioObject::StopAfter(float delay, float fadeOutLength)
{
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(delay));
    // An object that became inactive during the wait has already ended and is left alone.
    if (!inactive)
        Stop(fadeOutLength, 0.0f);
}

// Silences both sources but leaves inactive as it is. The next Update finds nothing playing and
// goes through the normal end, which leads to the pool.
void AudioObject::StopNow()
{
    primaryEnvelope->Reset();
    secondaryEnvelope->Reset();
    primaryEnvelope->set_clock(clock);
    secondaryEnvelope->set_clock(clock);
    if (primarySource)
        primarySource->Stop();
    if (secondarySource)
        secondarySource->Stop();
    // Update returns early while paused is set, so leaving it set would keep a stopped object from
    // ever reaching its end check.
    paused = false;
    primaryWasPlaying = secondaryWasPlaying = false;
    primaryPlayingLastFrame = secondaryPlayingLastFrame = false;
}

void AudioObject::Pause()
{
    if (paused)
        return;
    paused = true;
    PauseNow();
}

// The paused flag is set right away, though the sound is still heard while it fades. During that
// time fadingToPause keeps the clock running and keeps the finished fade from ending in a stop.
void AudioObject::Pause(float fadeOutLength)
{
    if (paused)
        return;
    paused = true;
    if (fadeOutLength <= 0.0f)
    {
        PauseNow();
        return;
    }
    fadingToPause = true;
    FadeOut(fadeOutLength, 0.0f);
    // The number ties each waiting coroutine to its own pause. After pause, unpause and pause
    // again, the first coroutine holds 1 while the count is 2, so it does nothing and the second
    // fade runs its full length.
    ++pauseRequestCount;
    StartCoroutine(PauseAfterFade(fadeOutLength, pauseRequestCount));
}

Ref<System::Collections::IEnumerator> AudioObject::PauseAfterFade(float fadeOutLength, int32_t request)
{
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(fadeOutLength));
    if (fadingToPause && pauseRequestCount == request)
        PauseNow();
}

void AudioObject::PauseNow()
{
    // A start still to come is put off, and the time left until it is kept: a start at 105 paused
    // at 102 leaves 3 seconds, counted anew from the moment of unpausing.
    if (scheduledDspTime > 0.0)
    {
        pausedScheduleDelay = scheduledDspTime - QuarnEngine::AudioSettings::get_dspTime();
        set_scheduledDspTime(kPausedScheduleTime);
    }
    // What was playing is noted before the sources are paused, because UnpauseNow restarts just
    // those.
    primaryWasPlaying = IsPrimaryPlaying();
    if (primaryWasPlaying)
        primarySource->Pause();
    secondaryWasPlaying = IsSecondaryPlaying();
    if (secondaryWasPlaying)
        secondarySource->Pause();
    // The fade has done its work once the sources are paused. Resetting the envelope lets the
    // sound come back at full level, and it needs the clock again after the reset.
    if (fadingToPause)
    {
        fadingToPause = false;
        primaryEnvelope->Reset();
        primaryEnvelope->set_clock(clock);
    }
}

void AudioObject::Unpause()
{
    if (!paused)
        return;
    UnpauseNow();
    // A pause still fading out takes its fade back: left running, it would end in a stop.
    if (fadingToPause)
        primaryEnvelope->FadeIn(0.0f, clock, true);
    fadingToPause = false;
}

void AudioObject::Unpause(float fadeInLength)
{
    if (!paused)
        return;
    UnpauseNow();
    // Runs while fadingToPause is still set, since FadeIn passes that flag on to the envelope. The
    // flag is cleared only afterwards.
    if (fadeInLength > 0.0f)
        FadeIn(fadeInLength);
    fadingToPause = false;
}

// Restarts what PauseNow noted. A put-off start is scheduled again with the wait it had left: 3
// seconds left, resumed at 200, gives a start at 203.
void AudioObject::UnpauseNow()
{
    paused = false;
    if (secondarySource && secondaryWasPlaying)
        secondarySource->Play();
    if (pausedScheduleDelay > 0.0)
    {
        if (primaryWasPlaying)
        {
            startSystemTime = AudioController::get_clockTime() + pausedScheduleDelay;
            const double at = QuarnEngine::AudioSettings::get_dspTime() + pausedScheduleDelay;
            primarySource->PlayScheduled(at);
            set_scheduledDspTime(at);
            pausedScheduleDelay = -1.0;
        }
    }
    else if (primaryWasPlaying)
        primarySource->Play();
}

// ---- every frame ----

void AudioObject::Update()
{
    if (inactive)
        return;
    if (fadingToPause || !paused)
    {
        // A negative step counts as 0, so the clock never runs backwards.
        clock += std::max(0.0, AudioController::get_clockDelta());
        primaryEnvelope->set_clock(clock);
        secondaryEnvelope->set_clock(clock);
    }
    // The scheduled start has passed. Dropping it allows the next chain step, which waits until
    // the present variant has begun.
    if (scheduledDspTime > 0.0 && clock > startClock)
        scheduledDspTime = -1.0;
    const bool primaryPlays = IsPrimaryPlaying();
    const bool secondaryPlays = IsSecondaryPlaying();
    primaryPlayingLastFrame = primaryPlays;
    secondaryPlayingLastFrame = secondaryPlays;
    // Silence is expected here and must not be taken for the end of the sound. Fades still move
    // on, which a fading pause depends on.
    if (paused || endCheckSuspended)
    {
        UpdateFades();
        return;
    }
    if (primaryPlays || secondaryPlays)
    {
        // The next variant is scheduled a second or more ahead of its start: with an overlap of
        // 0.5, once less than 1.5 seconds remain. It needs the secondary source to be free, and
        // IsChaining() has to come before get_entry() is used, as it makes sure there is an entry.
        if (!stopRequested && !secondaryPlays && IsChaining() && scheduledDspTime < 0.0 &&
            RemainingTime() < std::max(0.0f, get_entry()->chainOverlap) + 1.0f)
            ChainNextVariant();
        // A looping source has no end to fade towards or to report.
        if (primarySource->get_loop())
        {
            UpdateFades();
            return;
        }
        // An overlapping track list starts the next track while this one fades out over its last seconds.
        if (isTrack && controller && controller->overlapTracks &&
            get_PlayPosition() > PlayLength() - controller->get_musicBlendOutTime())
        {
            if (Ref<AudioController> main = AudioController::get_ExistingInstance())
                main->OnTrackEnded(Ref<AudioObject>(this));
            UpdateFades();
            return;
        }
        FadeOutNearTheEnd();
        if (secondaryPlays)
        {
            SwitchSources();
            FadeOutNearTheEnd();
            SwitchSources();
        }
        UpdateFades();
        return;
    }
    // Neither source plays any more. The handler may start a new sound on this object, so the
    // sources are asked again; if one plays, the object is kept out of the pool. A requested stop
    // does not call the handler.
    bool ended = true;
    if (!stopRequested && onFinished)
    {
        onFinished->Invoke(Ref<AudioObject>(this));
        ended = !IsPrimaryPlaying() && !IsSecondaryPlaying();
    }
    if (isTrack)
        if (Ref<AudioController> main = AudioController::get_ExistingInstance())
            main->OnTrackEnded(Ref<AudioObject>(this));
    if (ended)
        ReturnToPool();
    else
        UpdateFades();
}

// Exchanges the two sides with their variants, envelopes, fades and pause marks, adding the second
// source on first need. If none can be had, nothing changes. Calling it twice restores the order,
// and sourcesSwapped remembers the state for Awake.
void AudioObject::SwitchSources()
{
    if (!secondarySource)
        AddSecondarySource();
    if (!secondarySource)
        return;
    Veldtype::Swap(primarySource, secondarySource);
    Veldtype::Swap(variant, secondaryVariant);
    Veldtype::Swap(primaryEnvelope, secondaryEnvelope);
    Veldtype::Swap(primaryFade, secondaryFade);
    Veldtype::Swap(primaryWasPlaying, secondaryWasPlaying);
    sourcesSwapped = !sourcesSwapped;
}

// Copies the routing, distance and effect settings so that both sources sound alike in the scene.
// Clip, volume, pitch and looping are not copied.
void AudioObject::AddSecondarySource()
{
    if (!primarySource)
        return;
    Ref<QuarnEngine::AudioSource> made = get_gameObject()->AddComponent<QuarnEngine::AudioSource>();
    if (!made)
        return;
    const Ref<QuarnEngine::AudioSource>& from = primarySource;
    made->set_rolloffMode(from->get_rolloffMode());
    made->set_minDistance(from->get_minDistance());
    made->set_maxDistance(from->get_maxDistance());
    made->set_dopplerLevel(from->get_dopplerLevel());
    made->set_spread(from->get_spread());
    made->set_spatialBlend(from->get_spatialBlend());
    made->set_outputAudioMixerGroup(from->get_outputAudioMixerGroup());
    made->set_spatialize(from->get_spatialize());
    made->set_spatializePostEffects(from->get_spatializePostEffects());
    made->set_bypassListenerEffects(from->get_bypassListenerEffects());
    made->set_bypassReverbZones(from->get_bypassReverbZones());
    made->set_velocityUpdateMode(from->get_velocityUpdateMode());
    made->set_ignoreListenerVolume(from->get_ignoreListenerVolume());
    made->set_priority(from->get_priority());
    made->set_bypassEffects(from->get_bypassEffects());
    made->set_ignoreListenerPause(from->get_ignoreListenerPause());
    made->set_reverbZoneMix(from->get_reverbZoneMix());
    made->set_playOnAwake(false);
    secondarySource = made;
}

// ---- chains ----

bool AudioObject::IsChaining()
{
    Ref<SoundEntry> owner = get_entry();
    if (!owner)
        return false;
    switch (static_cast<RepeatMode>(owner->repeatMode))
    {
    case RepeatMode::Chain:
    case RepeatMode::ChainLooped:
        return true;
    // These modes stop chaining while the primary source loops, and count as chaining again once
    // FinishChain has turned the loop off.
    case RepeatMode::ChainLoopLast:
    case RepeatMode::ChainLoopNextToLast:
        return primarySource && !primarySource->get_loop();
    default:
        return false;
    }
}

void AudioObject::ChainNextVariant()
{
    Ref<SoundEntry> owner = get_entry();
    if (!owner)
        return;
    const auto mode = static_cast<RepeatMode>(owner->repeatMode);
    const int32_t variantCount = owner->variants ? owner->variants->Length() : 0;
    // The length of the chain is chainCount, or one play per variant if that is not set.
    const int32_t plays = owner->chainCount >= 1 ? owner->chainCount : variantCount;
    // Told to finish, only the next-to-last mode goes on, once, from its looped variant to the last.
    if (chainFinishing && !(mode == RepeatMode::ChainLoopNextToLast && chainedPlays == plays - 2))
        return;
    // chainedPlays counts the followers, not the first play. With a chainCount of 3 it goes on at
    // 0 and 1 and ends at 2. Without a chainCount there is no limit here.
    if (owner->chainCount >= 1 && chainedPlays + 1 >= owner->chainCount)
        return;
    // A positive overlap starts the next variant before this one ends, and jitter takes some of it
    // away. An overlap of 0.5 with jitter 0.2 gives an offset between -0.5 and -0.3.
    float offset = -owner->chainOverlap;
    if (owner->chainOverlapJitter > 0.0f)
        offset += QuarnEngine::Random::Range(0.0f, owner->chainOverlapJitter);
    // Worked out before the switch, while the variant being followed is still on the primary side.
    const double at = QuarnEngine::AudioSettings::get_dspTime() + static_cast<double>(RemainingTime()) +
                      static_cast<double>(offset) + kChainStartNudge;
    SwitchSources();
    // A looping variant being followed ends with its present round, where the next one starts.
    if (secondarySource)
        secondarySource->set_loop(false);
    if (Ref<AudioController> player = controller ? controller : AudioController::get_ExistingInstance())
        player->StartEntryVariants(owner, static_cast<int32_t>(AudioChannel::Sound), Ref<QuarnEngine::Transform>(),
                                   Ref<AudioObject>(this), callerVolume, QuarnEngine::Vector3{}, 0.0f, 0.0f, at, 1.0f);
    const int32_t chained = chainedPlays;
    chainedPlays = chained + 1;
    bool loopNext = false;
    // With 4 plays, ChainLoopLast loops the follower started at chained = 2, the fourth play, and
    // ChainLoopNextToLast the one started at chained = 1, the third.
    if (mode == RepeatMode::ChainLoopLast)
        loopNext = plays <= chained + 2;
    else if (mode == RepeatMode::ChainLoopNextToLast)
        loopNext = plays <= chained + 3 && !chainFinishing;
    if (loopNext && primarySource)
        primarySource->set_loop(true);
}

// Lets a chain run out instead of cutting it off. Looping modes lose their loop, so the present
// round is the last one, and chainFinishing makes ChainNextVariant refuse further steps apart from
// its one exception. A second call does nothing.
void AudioObject::FinishChain()
{
    Ref<SoundEntry> owner = get_entry();
    if (chainFinishing || !owner)
        return;
    switch (static_cast<RepeatMode>(owner->repeatMode))
    {
    case RepeatMode::ChainLoopLast:
    case RepeatMode::ChainLoopNextToLast:
        if (primarySource)
            primarySource->set_loop(false);
        chainFinishing = true;
        break;
    case RepeatMode::Chain:
    case RepeatMode::ChainLooped:
        chainFinishing = true;
        break;
    default:
        break;
    }
}

void AudioObject::ReturnToPool()
{
    if (IsPrimaryPlaying() || IsSecondaryPlaying())
    {
        if (primarySource)
            primarySource->Stop();
        if (secondarySource)
            secondarySource->Stop();
    }
    // Set before the object is given away, so Update skips it and OnDisable notes nothing to
    // resume.
    inactive = true;
    Ostrevan::ObjectPoolController::Destroy(get_gameObject());
}

// ---- other sounds on this object ----

void AudioObject::PlayOther(Ref<System::String> otherEntryID, float delay, float volume, float startTime)
{
    Ref<SoundEntry> other = AudioController::GetEntry(otherEntryID);
    if (!other)
    {
        QuarnEngine::Debug::LogWarning(AudioMessages::Naming("Audio: no entry ", otherEntryID, " to play on an audio object"));
        return;
    }
    // Falls back on an existing controller if this object holds none, and gives up quietly if
    // there is neither.
    Ref<AudioController> player = controller ? controller : AudioController::get_ExistingInstance();
    if (!player)
        return;
    Ref<QuarnEngine::Transform> transform = get_transform();
    player->StartEntryVariants(other, static_cast<int32_t>(AudioChannel::Sound), transform->get_parent(),
                               Ref<AudioObject>(this), volume, transform->get_position(), delay, startTime, 0.0, 1.0f);
}

Ref<AudioObject> AudioObject::PlayAfterThis(Ref<System::String> otherEntryID, double deltaDspTime, float volume,
                                            float startTime)
{
    return AudioController::PlayFollowing(otherEntryID, Ref<AudioObject>(this), deltaDspTime, volume, startTime);
}

// ---- queries ----

bool AudioObject::IsPrimaryPlaying()
{
    return AudioObjectCpp::Plays(primarySource);
}

bool AudioObject::IsSecondaryPlaying()
{
    return AudioObjectCpp::Plays(secondarySource);
}

bool AudioObject::IsPlaying()
{
    return IsPrimaryPlaying() || IsSecondaryPlaying();
}

// A pause counts from the moment its fade begins; passing false leaves out that fading stage.
bool AudioObject::IsPaused(bool countFadingToPause)
{
    if (!countFadingToPause && fadingToPause)
        return false;
    return paused;
}

// Length of the part that is played, not of the whole clip. From startAt 2 to endAt 5 it is 3;
// with no endAt, a clip of 10 seconds gives 8.
float AudioObject::PlayLength()
{
    if (!primarySource)
        return 0.0f;
    Ref<QuarnEngine::AudioClip> clip = primarySource->get_clip();
    if (!clip)
        return 0.0f;
    const float startAt = variant ? variant->startAt : 0.0f;
    if (variant && variant->endAt > 0.0f)
        return variant->endAt - startAt;
    return clip->get_length() - startAt;
}

float AudioObject::get_PlayPosition()
{
    return primarySource ? primarySource->get_time() - get_variantStartAt() : 0.0f;
}

void AudioObject::set_PlayPosition(float value)
{
    if (primarySource)
        primarySource->set_time(value + get_variantStartAt());
}

float AudioObject::get_CategoryVolume()
{
    return category ? category->EffectiveVolume() : 1.0f;
}

float AudioObject::get_Volume()
{
    return get_CategoryVolume() * entryVolume;
}

void AudioObject::set_Volume(float value)
{
    const float categoryVolume = get_CategoryVolume();
    // The value asked for includes the category, so that share is divided out: 0.4 in a category
    // at 0.5 stores 0.8. A category at 0 cannot be divided by, and the value is stored as given.
    entryVolume = categoryVolume > 0.0f ? value / categoryVolume : value;
    ApplyVolume();
}

// entryVolume holds the caller's volume times the definition's. With a caller volume of 0.5,
// setting 0.8 stores 0.4, and reading it divides back to 0.8.
float AudioObject::get_DefinitionVolume()
{
    return callerVolume > 0.0f ? entryVolume / callerVolume : entryVolume;
}

void AudioObject::set_DefinitionVolume(float value)
{
    entryVolume = callerVolume * value;
    ApplyVolume();
}

// The category's controller comes before the object's own, so volume and muting follow the
// category where there is one.
Ref<AudioController> AudioObject::GoverningController()
{
    if (category)
        return category->get_controller();
    return controller;
}

// Multiplies entry, category and controller volume, as in 0.8 * 0.5 * 0.5 = 0.2. Muted effects
// silence only the Sound channel. The fades are left out because each source has its own.
float AudioObject::VolumeWithoutFade()
{
    float volume = entryVolume;
    if (category)
        volume *= category->EffectiveVolume();
    if (Ref<AudioController> governing = GoverningController())
    {
        volume *= governing->controllerVolume;
        if (governing->effectsMuted && channel == static_cast<int32_t>(AudioChannel::Sound))
            volume = 0.0f;
    }
    return volume;
}

void AudioObject::ApplyVolume()
{
    const float volume = VolumeWithoutFade();
    if (primarySource)
        primarySource->set_volume(ToSourceVolume(volume * primaryFade));
    if (secondarySource)
        secondarySource->set_volume(ToSourceVolume(volume * secondaryFade));
}

void AudioObject::ApplyPrimaryVolume(float factor)
{
    if (!primarySource)
        return;
    // The fade is multiplied in before the volume curve is applied, and the source is written to
    // only if the result differs.
    const float target = ToSourceVolume(VolumeWithoutFade() * primaryFade * factor);
    if (target != primarySource->get_volume())
        primarySource->set_volume(target);
}

float AudioObject::get_pitch()
{
    return primarySource ? primarySource->GetPitch() : 1.0f;
}

void AudioObject::set_pitch(float value)
{
    if (primarySource)
        primarySource->SetPitch(value);
}

float AudioObject::get_pan()
{
    return primarySource ? primarySource->get_panStereo() : 0.0f;
}

void AudioObject::set_pan(float value)
{
    if (primarySource)
        primarySource->set_panStereo(value);
}

bool AudioObject::IsInCategory(Ref<System::String> categoryName)
{
    return SoundCategory::IsWithinNamed(category, categoryName);
}

// Null without a variant, so callers have to test the result.
Ref<SoundEntry> AudioObject::get_entry()
{
    return variant ? variant->get_entry() : Ref<SoundEntry>();
}

// Looks at the secondary side too, since right after a switch the primary side may have no variant
// yet.
Ref<SoundEntry> AudioObject::CarriedEntry()
{
    if (Ref<SoundEntry> owner = get_entry())
        return owner;
    return secondaryVariant ? secondaryVariant->get_entry() : Ref<SoundEntry>();
}
} // namespace OstrevanAudio
