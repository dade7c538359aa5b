#pragma once
// The audio module: its settings manager and the kit's system (Public/AudioManager.h), published to the
// rest of the engine as the one IAudio object (Runtime/Scripting/IAudio.h), with its three player-loop
// steps. Its start (RegisterAudioModule) makes the object, installs it and fills the steps
// "FixedUpdate/AudioFixedUpdate", "PostLateUpdate/UpdateAudio" and "PostLateUpdate/UpdateVideoTextures";
// its stop undoes that. A loaded flag makes a repeated start or stop do nothing.
//
// Threads: main thread.
#include "Runtime/Scripting/IAudio.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// What the audio module asks of each of the video module's players, in the video module's list.
class AudioVideoPlayer
{
public:
    virtual ~AudioVideoPlayer() = default;
    // The three quit operations, in this order; the third gets the second's answer.
    virtual void QuitStopAudio() = 0;
    virtual bool QuitReleaseAudioTracks() = 0;
    virtual void QuitFinish(bool tracksReleased) = 0;
    virtual void OnSceneLoad() = 0;
    virtual void UpdateVideoTexture() = 0;
    // Two notices the video module reserves for its players; nothing in this engine raises them.
    virtual void OnReservedNotice1() = 0;
    virtual void OnReservedNotice2() = 0;
    // Cleared by every video-texture step; the step updates the texture when frameReady is set.
    uint8_t textureUpdated = 0;
    uint8_t frameReady = 0;
};

// The video module's players; empty while there is no video module.
dynamic_array<AudioVideoPlayer*>& GetVideoPlayers();

class AudioModule final : public IAudio
{
public:
    void SetListenerPause(bool pause) override;
    void SetApplicationPause(bool pause) override;
    void FixedUpdate() override;
    // Also delivers the sample providers' queued script notifications.
    void Update() override;
    uint64_t GetDSPClock() override;
    int32_t GetOutputSampleRate() override;
    int32_t GetDSPBufferSize() override;
    void NotifyVideoPlayersQuit() override;
    void UpdateVideoTextures() override;
    void NotifyVideoPlayersSceneLoad() override;
    void NotifyVideoPlayersReserved1() override;
    void NotifyVideoPlayersReserved2() override;
    // Null: no clip is fed from a download in this build.
    AudioClip* CreateStreamedAudioClip(void* downloadSource, const char* url, bool stream, bool keepFlag,
                                       int32_t audioType) override;
    // True for an extension of a known audio type other than MPEG ("ogg", "wav", "it", "xm", "s3m", "mod").
    bool CanStreamFromURL(const char* url) override;
    // Script filters (Public/AudioCustomFilter.h): made for script behaviours only; null in, null out.
    AudioKit::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateCustomFilter(ScriptBehaviourHooksHost& behaviour) override;
    void DestroyCustomFilter(AudioCustomFilter* filter) override;
    AudioKit::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) override;
    int32_t SetDSPBypass(AudioKit::DSP* dsp, bool bypass) override;
    void ReservedSlot20() override {}
    void ReservedSlot21() override {}
    void ReservedSlot22() override {}
    void AwakeAudioManager(int32_t awakeMode) override;
    void SetOutputDevice(const void* deviceIdentifier) override;
    void SetPreferredOutputDevice(const void* deviceIdentifier) override;
    // The sample provider registry (Public/AudioSampleProvider.h); null providers answer nothing and 0.
    bool AcquireSampleProvider(uint32_t providerID, AudioSampleProvider** slot) override;
    bool SampleProviderExists(uint32_t providerID) override;
    void SetSampleProviderEnabled(AudioSampleProvider* provider, bool enabled) override;
    uint32_t ConsumeSampleFrames(AudioSampleProvider* provider, float* buffer, uint32_t frameCapacity) override;
    uint16_t GetSampleProviderChannelCount(AudioSampleProvider* provider) override;
    uint32_t GetSampleProviderSampleRate(AudioSampleProvider* provider) override;
    int32_t IsOutputAvailable() override;
    int32_t GetNumOutputDrivers() override;
    bool IsAudioDisabled() override;
};

// The audio type of a URL's extension (case-insensitive, the query and fragment ignored); 0 for none.
int32_t AudioTypeFromURL(const char* url);

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_Audio();
// The registry's callbacks (tests call them to start and stop the module themselves).
void RegisterAudioModule();
void UnregisterAudioModule();

// The three steps.
void AudioFixedUpdateStep();
void UpdateAudioStep();
void UpdateVideoTexturesStep();
