/*
 * Forwards the script methods of audio clips, the listener and audio sources to engine functions,
 * which are bound by signature in one table of internal calls. Most methods only pass on the
 * object and a value, so playback state is kept in the engine and not here. The play methods add
 * logic of their own: they fold delays and start times into one signed number and drop a null
 * one-shot clip. In the other direction, the clip's two Invoke methods hand sample buffers and
 * positions to script callbacks stored in the clip.
 */
#include "ScriptAPI/Audio/AudioSource.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Debug.h"

namespace QuarnEngine
{
namespace AudioSourceNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Each use defines one call object from a class, a method and a parameter list. For example,
// (AudioSource, set_loop, "(System.Boolean)") gives s_AudioSource_set_loop, typed by
// QuarnEngine_AudioSource__set_loop and named "QuarnEngine.AudioSource::set_loop(System.Boolean)".
// A method name therefore has to match both the generated signature type and the engine's name.
// constinit makes the compiler reject an entry that would need run-time initialisation, so no
// entry depends on static initialisation order.
#define QUARN_AUDIO_NATIVE(klass, method, signature)                                                                   \
    constinit InternalCall<QuarnEngine_##klass##__##method> s_##klass##_##method("QuarnEngine." #klass "::" #method signature)

QUARN_AUDIO_NATIVE(AudioClip, get_length, "()");
QUARN_AUDIO_NATIVE(AudioClip, get_preloadAudioData, "()");
QUARN_AUDIO_NATIVE(AudioClip, UnloadAudioData, "()");
// The two listener calls are made without an object, although their signatures look just like
// those of the instance methods.
QUARN_AUDIO_NATIVE(AudioListener, get_pause, "()");
QUARN_AUDIO_NATIVE(AudioListener, set_pause, "(System.Boolean)");
// The signature lists the source here because it is a declared parameter. Entries such as
// get_loop, with "()", still receive the object as their first argument, but the text leaves it
// out.
QUARN_AUDIO_NATIVE(AudioSource, GetPitch, "(QuarnEngine.AudioSource)");
QUARN_AUDIO_NATIVE(AudioSource, SetPitch, "(QuarnEngine.AudioSource,System.Single)");
QUARN_AUDIO_NATIVE(AudioSource, PlayHelper, "(QuarnEngine.AudioSource,System.UInt64)");
// PlayDelayed and PlayScheduled share this entry; the sign of the number tells the two apart.
QUARN_AUDIO_NATIVE(AudioSource, Play, "(System.Double)");
QUARN_AUDIO_NATIVE(AudioSource, PlayOneShotHelper, "(QuarnEngine.AudioSource,QuarnEngine.AudioClip,System.Single)");
QUARN_AUDIO_NATIVE(AudioSource, Stop, "(System.Boolean)");
QUARN_AUDIO_NATIVE(AudioSource, Pause, "()");
QUARN_AUDIO_NATIVE(AudioSource, SetScheduledStartTime, "(System.Double)");
QUARN_AUDIO_NATIVE(AudioSource, get_isPlaying, "()");
QUARN_AUDIO_NATIVE(AudioSource, get_clip, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_clip, "(QuarnEngine.AudioClip)");
QUARN_AUDIO_NATIVE(AudioSource, get_outputAudioMixerGroup, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_outputAudioMixerGroup, "(QuarnEngine.Audio.AudioMixerGroup)");
QUARN_AUDIO_NATIVE(AudioSource, set_playOnAwake, "(System.Boolean)");
QUARN_AUDIO_NATIVE(AudioSource, get_velocityUpdateMode, "()");
// The signature has to name the enumeration type, even though the wrapper passes the value as a
// 32-bit integer.
QUARN_AUDIO_NATIVE(AudioSource, set_velocityUpdateMode, "(QuarnEngine.AudioVelocityUpdateMode)");
QUARN_AUDIO_NATIVE(AudioSource, get_priority, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_priority, "(System.Int32)");
QUARN_AUDIO_NATIVE(AudioSource, get_rolloffMode, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_rolloffMode, "(QuarnEngine.AudioRolloffMode)");
QUARN_AUDIO_NATIVE(AudioSource, get_loop, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_loop, "(System.Boolean)");
QUARN_AUDIO_NATIVE(AudioSource, get_ignoreListenerVolume, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_ignoreListenerVolume, "(System.Boolean)");
QUARN_AUDIO_NATIVE(AudioSource, get_ignoreListenerPause, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_ignoreListenerPause, "(System.Boolean)");
QUARN_AUDIO_NATIVE(AudioSource, get_bypassEffects, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_bypassEffects, "(System.Boolean)");
QUARN_AUDIO_NATIVE(AudioSource, get_bypassListenerEffects, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_bypassListenerEffects, "(System.Boolean)");
QUARN_AUDIO_NATIVE(AudioSource, get_bypassReverbZones, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_bypassReverbZones, "(System.Boolean)");
QUARN_AUDIO_NATIVE(AudioSource, get_spatialize, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_spatialize, "(System.Boolean)");
QUARN_AUDIO_NATIVE(AudioSource, get_spatializePostEffects, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_spatializePostEffects, "(System.Boolean)");
QUARN_AUDIO_NATIVE(AudioSource, get_time, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_time, "(System.Single)");
QUARN_AUDIO_NATIVE(AudioSource, get_volume, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_volume, "(System.Single)");
QUARN_AUDIO_NATIVE(AudioSource, get_panStereo, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_panStereo, "(System.Single)");
QUARN_AUDIO_NATIVE(AudioSource, get_spatialBlend, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_spatialBlend, "(System.Single)");
QUARN_AUDIO_NATIVE(AudioSource, get_reverbZoneMix, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_reverbZoneMix, "(System.Single)");
QUARN_AUDIO_NATIVE(AudioSource, get_dopplerLevel, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_dopplerLevel, "(System.Single)");
QUARN_AUDIO_NATIVE(AudioSource, get_spread, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_spread, "(System.Single)");
QUARN_AUDIO_NATIVE(AudioSource, get_minDistance, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_minDistance, "(System.Single)");
QUARN_AUDIO_NATIVE(AudioSource, get_maxDistance, "()");
QUARN_AUDIO_NATIVE(AudioSource, set_maxDistance, "(System.Single)");

#undef QUARN_AUDIO_NATIVE
} // namespace AudioSourceNatives

using namespace AudioSourceNatives;

// ---- AudioClip ----

void AudioClip::Ctor()
{
    // Both callbacks start out null, which the Invoke methods below treat as nothing to call.
    m_PCMReaderCallback = nullptr;
    m_PCMSetPositionCallback = nullptr;
    Object::Ctor();
}

void AudioClip::InvokePCMReaderCallback_Internal(ScriptRuntime::Ref<System::Array<float>> data)
{
    // Without a reader callback the array is left as it came. The local reference keeps the
    // callback alive even if the field is changed while it runs.
    if (ScriptRuntime::Ref<PCMReaderCallback> callback = m_PCMReaderCallback)
        callback->Invoke(data);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (ScriptRuntime::Ref<PCMSetPositionCallback> callback = m_PCMSetPositionCallback)
        callback->Invoke(position);
}

float AudioClip::get_length()
{
    return s_AudioClip_get_length.Get()(this);
}

bool AudioClip::get_preloadAudioData()
{
    return s_AudioClip_get_preloadAudioData.Get()(this);
}

bool AudioClip::UnloadAudioData()
{
    return s_AudioClip_UnloadAudioData.Get()(this);
}

// ---- AudioListener ----

bool AudioListener::get_pause()
{
    // No object is passed, so the pause flag is not tied to a particular AudioListener instance.
    return s_AudioListener_get_pause.Get()();
}

void AudioListener::set_pause(bool value)
{
    s_AudioListener_set_pause.Get()(value);
}

// ---- AudioSource: script logic ----

void AudioSource::Play()
{
    // The helper's second argument is an unsigned 64-bit number, fixed at 0 here; delayed starts
    // go through the other native, with a double.
    s_AudioSource_PlayHelper.Get()(this, 0);
}

void AudioSource::PlayDelayed(float delay)
{
    // A delay travels as a negative number, which separates it from the start times PlayScheduled
    // sends. A delay of 0.5 becomes -0.5, while an invalid -2 becomes 0.0. The float is widened
    // before the sign change, so its value is kept exactly.
    s_AudioSource_Play.Get()(this, delay < 0 ? 0.0 : -static_cast<double>(delay));
}

void AudioSource::PlayScheduled(double time)
{
    // Negative times are raised to 0.0, because the native would otherwise receive them in the
    // form PlayDelayed uses: -3 would look like a delay of 3.
    s_AudioSource_Play.Get()(this, time < 0 ? 0.0 : time);
}

void AudioSource::PlayOneShot(ScriptRuntime::Ref<AudioClip> clip, float volumeScale)
{
    // A null clip only logs a warning and never reaches the native, so the caller gets no
    // exception and hears nothing.
    if (!clip)
    {
        Debug::LogWarning(SCRIPT_STR("PlayOneShot was called with a null audio clip."));
        return;
    }
    s_AudioSource_PlayOneShotHelper.Get()(this, clip.Get(), volumeScale);
}

void AudioSource::Stop()
{
    // The flag is fixed at true; script callers of this method cannot choose it.
    s_AudioSource_Stop.Get()(this, true);
}

void AudioSource::Pause()
{
    s_AudioSource_Pause.Get()(this);
}

void AudioSource::SetScheduledStartTime(double time)
{
    // Unlike PlayScheduled, this passes the time on unchanged, with no lower limit applied here.
    s_AudioSource_SetScheduledStartTime.Get()(this, time);
}

bool AudioSource::get_isPlaying()
{
    return s_AudioSource_get_isPlaying.Get()(this);
}

float AudioSource::GetPitch()
{
    return s_AudioSource_GetPitch.Get()(this);
}

void AudioSource::SetPitch(float value)
{
    s_AudioSource_SetPitch.Get()(this, value);
}

// ---- AudioSource: references and enumerations ----

ScriptRuntime::Ref<AudioClip> AudioSource::get_clip()
{
    // The native's result is not typed as a clip, so FromObject makes the typed reference from it.
    return ScriptRuntime::Ref<AudioClip>::FromObject(s_AudioSource_get_clip.Get()(this));
}

void AudioSource::set_clip(ScriptRuntime::Ref<AudioClip> value)
{
    // Only the raw pointer crosses over. There is no null test here, unlike in PlayOneShot, so an
    // empty reference is passed on too.
    s_AudioSource_set_clip.Get()(this, value.Get());
}

ScriptRuntime::Ref<Audio::AudioMixerGroup> AudioSource::get_outputAudioMixerGroup()
{
    return ScriptRuntime::Ref<Audio::AudioMixerGroup>::FromObject(s_AudioSource_get_outputAudioMixerGroup.Get()(this));
}

void AudioSource::set_outputAudioMixerGroup(ScriptRuntime::Ref<Audio::AudioMixerGroup> value)
{
    s_AudioSource_set_outputAudioMixerGroup.Get()(this, value.Get());
}

void AudioSource::set_playOnAwake(bool value)
{
    s_AudioSource_set_playOnAwake.Get()(this, value);
}

AudioVelocityUpdateMode AudioSource::get_velocityUpdateMode()
{
    // The integer is cast without a range check, so the enumerators must keep the same numbers as
    // the engine's own.
    return static_cast<AudioVelocityUpdateMode>(s_AudioSource_get_velocityUpdateMode.Get()(this));
}

void AudioSource::set_velocityUpdateMode(AudioVelocityUpdateMode value)
{
    s_AudioSource_set_velocityUpdateMode.Get()(this, static_cast<int32_t>(value));
}

int32_t AudioSource::get_priority()
{
    return s_AudioSource_get_priority.Get()(this);
}

void AudioSource::set_priority(int32_t value)
{
    // No range is enforced at this level; the number reaches the engine as given.
    s_AudioSource_set_priority.Get()(this, value);
}

AudioRolloffMode AudioSource::get_rolloffMode()
{
    return static_cast<AudioRolloffMode>(s_AudioSource_get_rolloffMode.Get()(this));
}

void AudioSource::set_rolloffMode(AudioRolloffMode value)
{
    // The reverse of the getter's cast: the enumerator's number is what the engine receives, so
    // renumbering the enumeration would change its meaning there.
    s_AudioSource_set_rolloffMode.Get()(this, static_cast<int32_t>(value));
}

// ---- AudioSource: plain values ----

bool AudioSource::get_loop()
{
    // From here down, each getter asks the engine afresh and each setter writes straight through.
    // Nothing is cached in the script object, so a value read back is whatever the engine now
    // holds.
    return s_AudioSource_get_loop.Get()(this);
}

void AudioSource::set_loop(bool value)
{
    s_AudioSource_set_loop.Get()(this, value);
}

bool AudioSource::get_ignoreListenerVolume()
{
    return s_AudioSource_get_ignoreListenerVolume.Get()(this);
}

void AudioSource::set_ignoreListenerVolume(bool value)
{
    s_AudioSource_set_ignoreListenerVolume.Get()(this, value);
}

bool AudioSource::get_ignoreListenerPause()
{
    return s_AudioSource_get_ignoreListenerPause.Get()(this);
}

void AudioSource::set_ignoreListenerPause(bool value)
{
    s_AudioSource_set_ignoreListenerPause.Get()(this, value);
}

bool AudioSource::get_bypassEffects()
{
    return s_AudioSource_get_bypassEffects.Get()(this);
}

void AudioSource::set_bypassEffects(bool value)
{
    s_AudioSource_set_bypassEffects.Get()(this, value);
}

bool AudioSource::get_bypassListenerEffects()
{
    return s_AudioSource_get_bypassListenerEffects.Get()(this);
}

// The three bypass flags are separate engine calls; setting one does not write the others from
// here.
void AudioSource::set_bypassListenerEffects(bool value)
{
    s_AudioSource_set_bypassListenerEffects.Get()(this, value);
}

bool AudioSource::get_bypassReverbZones()
{
    return s_AudioSource_get_bypassReverbZones.Get()(this);
}

void AudioSource::set_bypassReverbZones(bool value)
{
    s_AudioSource_set_bypassReverbZones.Get()(this, value);
}

bool AudioSource::get_spatialize()
{
    return s_AudioSource_get_spatialize.Get()(this);
}

void AudioSource::set_spatialize(bool value)
{
    s_AudioSource_set_spatialize.Get()(this, value);
}

bool AudioSource::get_spatializePostEffects()
{
    return s_AudioSource_get_spatializePostEffects.Get()(this);
}

void AudioSource::set_spatializePostEffects(bool value)
{
    s_AudioSource_set_spatializePostEffects.Get()(this, value);
}

float AudioSource::get_time()
{
    return s_AudioSource_get_time.Get()(this);
}

void AudioSource::set_time(float value)
{
    s_AudioSource_set_time.Get()(this, value);
}

float AudioSource::get_volume()
{
    return s_AudioSource_get_volume.Get()(this);
}

void AudioSource::set_volume(float value)
{
    // The value is neither clamped nor checked here: 1.5 is handed over as 1.5, and any limit is
    // up to the engine. The same holds for the other float setters below.
    s_AudioSource_set_volume.Get()(this, value);
}

float AudioSource::get_panStereo()
{
    return s_AudioSource_get_panStereo.Get()(this);
}

void AudioSource::set_panStereo(float value)
{
    s_AudioSource_set_panStereo.Get()(this, value);
}

float AudioSource::get_spatialBlend()
{
    return s_AudioSource_get_spatialBlend.Get()(this);
}

void AudioSource::set_spatialBlend(float value)
{
    s_AudioSource_set_spatialBlend.Get()(this, value);
}

float AudioSource::get_reverbZoneMix()
{
    return s_AudioSource_get_reverbZoneMix.Get()(this);
}

void AudioSource::set_reverbZoneMix(float value)
{
    s_AudioSource_set_reverbZoneMix.Get()(this, value);
}

float AudioSource::get_dopplerLevel()
{
    return s_AudioSource_get_dopplerLevel.Get()(this);
}

void AudioSource::set_dopplerLevel(float value)
{
    s_AudioSource_set_dopplerLevel.Get()(this, value);
}

float AudioSource::get_spread()
{
    return s_AudioSource_get_spread.Get()(this);
}

void AudioSource::set_spread(float value)
{
    s_AudioSource_set_spread.Get()(this, value);
}

float AudioSource::get_minDistance()
{
    return s_AudioSource_get_minDistance.Get()(this);
}

void AudioSource::set_minDistance(float value)
{
    // The new value is not compared with the maximum distance here, and set_maxDistance makes no
    // comparison either, so this layer imposes no order on the two calls.
    s_AudioSource_set_minDistance.Get()(this, value);
}

float AudioSource::get_maxDistance()
{
    return s_AudioSource_get_maxDistance.Get()(this);
}

void AudioSource::set_maxDistance(float value)
{
    s_AudioSource_set_maxDistance.Get()(this, value);
}

} // namespace QuarnEngine
