#pragma once
// QuarnEngine.AudioSource, QuarnEngine.AudioClip, QuarnEngine.AudioListener and the reference type
// QuarnEngine.Audio.AudioMixerGroup: the script faces of the engine's audio source component, clip
// asset, listener pause and mixer group. Each method looks its native up once by its full binding
// name and keeps it; a call on an object whose native object is gone raises NullReferenceException
// from the native. A clip whose samples come from script code has a reader and a position callback,
// which the engine calls by name (InvokePCMReaderCallback_Internal, InvokePCMSetPositionCallback_Internal).
// Main thread.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Audio
{
// A mixer group asset, here only as the output a source names.
class AudioMixerGroup : public QuarnEngine::Object
{
    SCRIPT_CLASS(AudioMixerGroup, QuarnEngine::Object)
};
} // namespace QuarnEngine::Audio

namespace QuarnEngine
{
enum class AudioRolloffMode : int32_t
{
    Logarithmic = 0,
    Linear = 1,
    Custom = 2,
};

enum class AudioVelocityUpdateMode : int32_t
{
    Auto = 0,
    Fixed = 1,
    Dynamic = 2,
};

class AudioClip final : public Object
{
    SCRIPT_CLASS(AudioClip, Object)

public:
    // (data): fills the array with the clip's next samples.
    using PCMReaderCallback = System::Action<ScriptRuntime::Ref<System::Array<float>>>;
    // (position): the sample position the clip moved to.
    using PCMSetPositionCallback = System::Action<int32_t>;

    // Clears both callbacks before the engine-object constructor runs.
    void Ctor();
    float get_length();
    bool get_preloadAudioData();
    // Frees the clip's sample data (reloaded when it plays again); true on success.
    bool UnloadAudioData();

    ScriptRuntime::Ref<PCMReaderCallback> m_PCMReaderCallback;
    ScriptRuntime::Ref<PCMSetPositionCallback> m_PCMSetPositionCallback;

private:
    // Called by the engine by name; nothing without a callback set.
    void InvokePCMReaderCallback_Internal(ScriptRuntime::Ref<System::Array<float>> data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);
};

class AudioListener final : public Behaviour
{
    SCRIPT_CLASS(AudioListener, Behaviour)

public:
    // The pause of every source that does not ignore it.
    static bool get_pause();
    static void set_pause(bool value);
};

class AudioSource final : public Behaviour
{
    SCRIPT_CLASS(AudioSource, Behaviour)

public:
    // Plays at the next audio update.
    void Play();
    // After delay seconds (a negative delay plays at once).
    void PlayDelayed(float delay);
    // At that time of the audio clock (AudioSettings.dspTime); a negative time plays at once.
    void PlayScheduled(double time);
    // A null or destroyed clip logs a warning and plays nothing.
    void PlayOneShot(ScriptRuntime::Ref<AudioClip> clip, float volumeScale);
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void SetScheduledStartTime(double time);
    bool get_isPlaying();

    float GetPitch();
    void SetPitch(float value);
    float get_time();
    void set_time(float value);
    float get_volume();
    void set_volume(float value);
    ScriptRuntime::Ref<AudioClip> get_clip();
    void set_clip(ScriptRuntime::Ref<AudioClip> value);
    ScriptRuntime::Ref<Audio::AudioMixerGroup> get_outputAudioMixerGroup();
    void set_outputAudioMixerGroup(ScriptRuntime::Ref<Audio::AudioMixerGroup> value);
    bool get_loop();
    void set_loop(bool value);
    void set_playOnAwake(bool value);
    bool get_ignoreListenerVolume();
    void set_ignoreListenerVolume(bool value);
    bool get_ignoreListenerPause();
    void set_ignoreListenerPause(bool value);
    AudioVelocityUpdateMode get_velocityUpdateMode();
    void set_velocityUpdateMode(AudioVelocityUpdateMode value);
    int32_t get_priority();
    void set_priority(int32_t value);
    bool get_bypassEffects();
    void set_bypassEffects(bool value);
    bool get_bypassListenerEffects();
    void set_bypassListenerEffects(bool value);
    bool get_bypassReverbZones();
    void set_bypassReverbZones(bool value);
    float get_panStereo();
    void set_panStereo(float value);
    float get_spatialBlend();
    void set_spatialBlend(float value);
    bool get_spatialize();
    void set_spatialize(bool value);
    bool get_spatializePostEffects();
    void set_spatializePostEffects(bool value);
    float get_reverbZoneMix();
    void set_reverbZoneMix(float value);
    float get_dopplerLevel();
    void set_dopplerLevel(float value);
    float get_spread();
    void set_spread(float value);
    float get_minDistance();
    void set_minDistance(float value);
    float get_maxDistance();
    void set_maxDistance(float value);
    AudioRolloffMode get_rolloffMode();
    void set_rolloffMode(AudioRolloffMode value);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::AudioRolloffMode)
SCRIPT_ENUM(QuarnEngine::AudioVelocityUpdateMode)
