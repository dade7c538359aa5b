#pragma once
// The audio module as the rest of the engine reaches it: one registered object (SetAudioModule in
// BehaviourModuleHooks.h), null while no audio module is loaded, and every caller then skips its
// audio work. The operations keep the module's slot order; the unnamed ones are reserved slots of
// the video players and of the module itself.
//
// Threads: main thread.
#include <cstdint>

class AudioClip;
class AudioCustomFilter;
class AudioSampleProvider;
class ScriptBehaviourHooksHost;
namespace AudioKit
{
class DSP;
}

class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetListenerPause(bool pause) = 0;                        // 1
    virtual void SetApplicationPause(bool pause) = 0;                     // 2
    virtual void FixedUpdate() = 0;                                       // 3
    virtual void Update() = 0;                                            // 4
    virtual uint64_t GetDSPClock() = 0;                                   // 5
    virtual int32_t GetOutputSampleRate() = 0;                            // 6
    virtual int32_t GetDSPBufferSize() = 0;                               // 7
    virtual void NotifyVideoPlayersQuit() = 0;                            // 8
    virtual void UpdateVideoTextures() = 0;                               // 9
    virtual void NotifyVideoPlayersSceneLoad() = 0;                       // 10
    virtual void NotifyVideoPlayersReserved1() = 0;                       // 11
    virtual void NotifyVideoPlayersReserved2() = 0;                       // 12
    // downloadSource: the download feeding the clip; audioType 0 derives the type from the URL.
    virtual AudioClip* CreateStreamedAudioClip(void* downloadSource, const char* url, bool stream, bool keepFlag,
                                               int32_t audioType) = 0; // 13
    virtual bool CanStreamFromURL(const char* url) = 0;                   // 14
    virtual AudioKit::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) = 0;       // 15
    virtual AudioCustomFilter* CreateCustomFilter(ScriptBehaviourHooksHost& behaviour) = 0; // 16
    virtual void DestroyCustomFilter(AudioCustomFilter* filter) = 0;                        // 17
    virtual AudioKit::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) = 0;               // 18
    virtual int32_t SetDSPBypass(AudioKit::DSP* dsp, bool bypass) = 0;                      // 19
    virtual void ReservedSlot20() = 0;                                    // 20
    virtual void ReservedSlot21() = 0;                                    // 21
    virtual void ReservedSlot22() = 0;                                    // 22
    virtual void AwakeAudioManager(int32_t awakeMode) = 0;                // 23
    virtual void SetOutputDevice(const void* deviceIdentifier) = 0;       // 24, 16 bytes
    virtual void SetPreferredOutputDevice(const void* deviceIdentifier) = 0; // 25, 16 bytes or null
    virtual bool AcquireSampleProvider(uint32_t providerID, AudioSampleProvider** slot) = 0; // 26
    virtual bool SampleProviderExists(uint32_t providerID) = 0;           // 27
    virtual void SetSampleProviderEnabled(AudioSampleProvider* provider, bool enabled) = 0; // 28
    // Interleaved frames into `buffer` (room for frameCapacity frames); answers the frames written.
    virtual uint32_t ConsumeSampleFrames(AudioSampleProvider* provider, float* buffer, uint32_t frameCapacity) = 0; // 29
    virtual uint16_t GetSampleProviderChannelCount(AudioSampleProvider* provider) = 0; // 30
    virtual uint32_t GetSampleProviderSampleRate(AudioSampleProvider* provider) = 0;   // 31
    virtual int32_t IsOutputAvailable() = 0;                              // 32
    virtual int32_t GetNumOutputDrivers() = 0;                            // 33
    virtual bool IsAudioDisabled() = 0;                                   // 34
};

// The one registration slot, filled by the audio module while it is loaded.
void SetAudioModule(IAudio* module);
IAudio* GetAudioModule();
