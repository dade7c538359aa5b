#pragma once
// The kit's objects: system, sound, channel, channel group, DSP unit. Every member named in camelCase
// is a kit call (the calling thread); the m_Mix members belong to the mixer thread and are written only
// by commands it replays.
#include "StandIns/AudioKit/AudioKitTypes.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace AudioKit
{
struct ByteSource;
struct Voice;
struct SystemImpl;

class Sound
{
public:
    Result release();
    Result getSystemObject(System** system);
    Result getOpenState(int32_t* openState, uint32_t* percentBuffered, bool* starving, bool* diskBusy);
    Result getNumSubSounds(int32_t* count);
    Result getSubSound(int32_t index, Sound** subSound);
    Result getFormat(int32_t* type, int32_t* format, int32_t* channels, int32_t* bits);
    Result getLength(uint32_t* length, uint32_t unit);
    Result lock(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1, uint32_t* len2);
    Result unlock(void* ptr1, void* ptr2, uint32_t len1, uint32_t len2);
    Result setDefaults(float frequency, float volume, float pan, int32_t priority);
    Result getDefaults(float* frequency, float* volume, float* pan, int32_t* priority);
    Result setLoopPoints(uint32_t loopStart, uint32_t startUnit, uint32_t loopEnd, uint32_t endUnit);
    Result getLoopPoints(uint32_t* loopStart, uint32_t startUnit, uint32_t* loopEnd, uint32_t endUnit);
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

    // Internal: how the sound's frames are produced.
    enum class Kind
    {
        Container, // a sound bank's parent: sub-sounds only
        Sample,    // decoded in memory (m_Sample, in m_Format)
        Vorbis,    // Ogg Vorbis decoded while playing (compressed in memory, or streamed)
        Raw,       // PCM read while playing (a streamed raw region)
        User       // frames from the read callback
    };

    SystemImpl* m_System = nullptr;
    Sound* m_Parent = nullptr;
    std::vector<Sound*> m_SubSounds;
    Kind m_Kind = Kind::Sample;
    uint32_t m_Mode = 0;
    int32_t m_Type = kSoundTypeUnknown;
    int32_t m_Format = kSoundFormatNone; // of the frames a voice sees (float for decoded Vorbis)
    int32_t m_Channels = 0;
    int32_t m_Bits = 0;
    uint64_t m_Length = 0; // frames
    float m_DefaultFrequency = 48000.0f;
    float m_DefaultVolume = 1.0f;
    float m_DefaultPan = 0.0f;
    int32_t m_DefaultPriority = 128;
    uint32_t m_LoopStart = 0;
    uint32_t m_LoopEnd = 0; // inclusive
    void* m_UserData = nullptr;
    std::atomic<int32_t> m_OpenState{kOpenStateReady};
    Result m_OpenResult = kResultOk;
    void* m_Sample = nullptr; // kit memory, kMemorySample
    uint32_t m_SampleBytes = 0;
    std::shared_ptr<ByteSource> m_Bytes; // the encoded data (Vorbis, Raw, a bank's region)
    uint64_t m_RegionOffset = 0;         // of this sound's data in m_Bytes
    uint64_t m_RegionSize = 0;
    SoundPCMReadCallback m_PCMRead = nullptr;
    SoundPCMSetPosCallback m_PCMSetPos = nullptr;
    uint32_t m_DecodeBufferSize = 0;
    std::string m_PendingName; // a non-blocking open's request, for the loader
    CreateSoundExInfo m_PendingInfo;
    int32_t m_LiveVoices = 0; // main thread: channels playing it
    bool m_Released = false;
};

// The values a 3D channel takes on each update, for Channel::setFrame: each field whose bit is in
// `fields` is set as its own setter sets it (the same checks, record and commands), in this order.
struct ChannelFrame
{
    enum Field : uint32_t
    {
        kAttributes,     // set3DAttributes(position, velocity)
        kPanLevel,       // set3DPanLevel(panLevel)
        kSpread,         // set3DSpread(spread)
        kPan,            // setPan(pan)
        kMinMaxDistance, // set3DMinMaxDistance(minDistance, maxDistance)
        kFrequency,      // setFrequency(frequency)
        kVolume,         // setVolume(volume)
        kMute,           // setMute(mute)
        kPriority,       // setPriority(priority)
        kFieldCount
    };
    static constexpr uint32_t Bit(Field field) { return 1u << field; }

    uint32_t fields = 0;
    Vector position, velocity;
    float panLevel = 1, spread = 0, pan = 0, minDistance = 1, maxDistance = 10000, frequency = 48000, volume = 1;
    bool mute = false;
    int32_t priority = 128;
    // Out, every one written by setFrame: each field's setter result (kResultOk for a field left out),
    // then isVirtual's answer.
    Result results[kFieldCount];
    Result virtualResult = kResultOk;
    bool isVirtual = true;
};

class Channel
{
public:
    // A 3D source's whole update in one call: the frame's fields set, then its virtual state read.
    // Answers the first failed field's result (kResultOk when every field was taken).
    Result setFrame(ChannelFrame& frame);
    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency);
    Result setPan(float pan);
    Result getPan(float* pan);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    Result setPriority(int32_t priority);
    Result getPriority(int32_t* priority);
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode);
    Result setPosition(uint32_t position, uint32_t unit);
    Result getPosition(uint32_t* position, uint32_t unit);
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result get3DAttributes(Vector* position, Vector* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result get3DMinMaxDistance(float* minDistance, float* maxDistance);
    Result set3DSpread(float angle);
    Result get3DSpread(float* angle);
    Result set3DPanLevel(float level);
    Result get3DPanLevel(float* level);
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group);
    Result setDelay(int32_t delayType, uint32_t delayHi, uint32_t delayLo);
    Result getDelay(int32_t delayType, uint32_t* delayHi, uint32_t* delayLo);
    Result setReverbProperties(const ReverbChannelProperties* properties);
    Result getReverbProperties(ReverbChannelProperties* properties);
    Result isPlaying(bool* playing);
    Result isVirtual(bool* isVirtual);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result setCallback(ChannelCallback callback);
    Result getCurrentSound(Sound** sound);
    Result getSystemObject(System** system);
    Result addDSP(DSP* dsp, DSPConnection** connection);

    // Internal (main thread).
    SystemImpl* m_System = nullptr;
    Voice* m_Voice = nullptr; // owned by the mixer once played; null after the end
    Sound* m_Sound = nullptr;
    DSP* m_PlayedDSP = nullptr;
    bool m_Live = false; // false after the end: every call answers kResultInvalidHandle
    bool m_Ending = false; // inside its end callback
    bool m_SeenVirtual = false; // its voice's virtual state at the last update (main thread)
    bool m_Paused = false;
    float m_Volume = 1, m_Frequency = 48000, m_Pan = 0;
    bool m_Mute = false;
    int32_t m_Priority = 128;
    uint32_t m_Mode = 0;
    Vector m_Position, m_Velocity;
    float m_MinDistance = 1, m_MaxDistance = 10000, m_Spread = 0, m_PanLevel = 1;
    ChannelGroup* m_Group = nullptr;
    uint32_t m_DelayHi[kDelayTypeCount] = {}, m_DelayLo[kDelayTypeCount] = {};
    ReverbChannelProperties m_Reverb;
    void* m_UserData = nullptr;
    ChannelCallback m_Callback = nullptr;
    uint64_t m_PositionPending = 0; // command sequence of an unapplied setPosition (0 none)
    uint32_t m_PendingPosition = 0;
    std::vector<DSP*> m_DSPs;
};

class ChannelGroup
{
public:
    Result release();
    Result addGroup(ChannelGroup* group);
    Result getNumGroups(int32_t* count);
    Result getGroup(int32_t index, ChannelGroup** group);
    Result getParentGroup(ChannelGroup** group);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setPitch(float pitch);
    Result getPitch(float* pitch);
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    // How audible the group's channels are beside their volume (the host's own attenuation share);
    // kept for the query, the mix does not read it.
    Result setAudibilityFactor(float factor);
    Result getAudibilityFactor(float* factor);
    Result addDSP(DSP* dsp, DSPConnection** connection);
    Result getDSPHead(DSP** dsp);
    Result getName(char* name, int32_t length);
    Result getNumChannels(int32_t* count);
    Result stop();
    Result getSystemObject(System** system);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

    // Internal.
    SystemImpl* m_System = nullptr;
    std::string m_Name;
    ChannelGroup* m_Parent = nullptr;
    std::vector<ChannelGroup*> m_Children;
    float m_Volume = 1, m_Pitch = 1, m_AudibilityFactor = 1;
    bool m_Paused = false, m_Mute = false;
    std::vector<DSP*> m_DSPs;
    DSP* m_Head = nullptr;
    DSP* m_InputNode = nullptr; // the chain's start: input 0 of its first unit
    void* m_UserData = nullptr;
    bool m_IsMaster = false;
    // Mixer thread.
    ChannelGroup* m_MixParent = nullptr;
    std::vector<ChannelGroup*> m_MixChildren;
    std::vector<DSP*> m_MixDSPs;
    float m_MixVolume = 1, m_MixPitch = 1;
    bool m_MixPaused = false, m_MixMute = false;
    std::vector<DSP*> m_MixNodes;                    // the chain's nodes, when connections mix it
    std::vector<std::vector<float>> m_MixNodeBuffers; // each node's mixed input and output of the block
    std::vector<const float*> m_MixNodeOutputs;
    float m_MixEffectivePitch = 1;
    bool m_MixEffectivePaused = false, m_MixEffectiveMute = false;
    std::vector<float> m_MixBuffer;
    // The block's samples are all +0 while nothing has written them: the buffer is zeroed by its
    // first writer (MixTarget), so a block clears only the groups that sound in it.
    bool m_MixSilent = true;
};

// A connection between two units of a group's chain: the link from a unit to the next (made by
// addDSP) or a further input added across units of the same chain (addInput). Its mix scales what
// it carries. Owned by the unit it feeds (a chain link by its input unit).
class DSPConnection
{
public:
    Result setMix(float volume);
    Result getMix(float* volume);
    Result getInput(DSP** input);
    Result getOutput(DSP** output);

    // Internal.
    SystemImpl* m_System = nullptr;
    DSP* m_Input = nullptr;
    DSP* m_Output = nullptr;
    float m_Mix = 1;
    // Mixer thread.
    float m_MixMix = 1;
};

class DSP
{
public:
    ~DSP(); // the kit's: frees the unit's chain link and taps
    Result release();
    Result addInput(DSP* input, DSPConnection** connection);
    Result disconnectFrom(DSP* target);
    Result disconnectAll(bool inputs, bool outputs);
    Result remove();
    Result getNumInputs(int32_t* count);
    Result getNumOutputs(int32_t* count);
    Result getInput(int32_t index, DSP** input, DSPConnection** connection);
    Result getOutput(int32_t index, DSP** output, DSPConnection** connection);
    Result getInfo(char* name, uint32_t* version, int32_t* channels, int32_t* configWidth, int32_t* configHeight);
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result getSystemObject(System** system);
    // The description's callbacks; an index outside its parameters answers kResultInvalidParam.
    Result setParameter(int32_t index, float value);
    Result getParameter(int32_t index, float* value, char* valueText, int32_t valueTextLength);
    Result getNumParameters(int32_t* count);
    Result reset();

    // Internal.
    SystemImpl* m_System = nullptr;
    DSPDescription m_Description;
    std::vector<DSPParameterDesc> m_Parameters;
    DSPConnection* m_ChainLink = nullptr;  // to the next unit of its group's chain (or the head)
    std::vector<DSPConnection*> m_Taps;    // further inputs from earlier nodes of the same chain
    ChannelGroup* m_InputOf = nullptr;     // the group whose summed voices and children this node is
    std::vector<DSPConnection*> m_MixTaps; // mixer thread
    DSPState m_State;
    ChannelGroup* m_HeadOf = nullptr; // the group whose head unit this is (no callback)
    ChannelGroup* m_InGroup = nullptr;
    Channel* m_OnChannel = nullptr;
    std::vector<DSP*> m_Inputs, m_Outputs;
    bool m_Bypass = false, m_Active = false;
    void* m_UserData = nullptr;
    // Mixer thread.
    std::vector<DSP*> m_MixInputs;
    bool m_MixBypass = false, m_MixActive = false;
    uint64_t m_MixVisited = 0;
    std::vector<float> m_MixScratch;
};

struct ReverbUnit;

// A 3D reverb: a zone around its position. The listener hears it fully within the minimum distance,
// fading linearly to nothing at the maximum; where zones overlap and their weights sum above 1 they
// are scaled to share 1. Each voice sends to the reverbs by its channel's reverb room level (and its
// groups' volumes); each zone's reverb unit takes the send at its weight and its tail sounds on the
// master group's input, under the master's units. Made active.
class Reverb
{
public:
    Result release();
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
    Result get3DAttributes(Vector* position, float* minDistance, float* maxDistance);
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties);
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

    // Internal (main thread).
    SystemImpl* m_System = nullptr;
    ReverbProperties m_Properties;
    Vector m_Position;
    float m_MinDistance = 0, m_MaxDistance = 0;
    bool m_Active = true;
    void* m_UserData = nullptr;
    // The unit's delay lines and coefficients: touched by the mixer thread only once posted.
    std::unique_ptr<ReverbUnit> m_Unit;
    // Mixer thread.
    Vector m_MixPosition;
    float m_MixMinDistance = 0, m_MixMaxDistance = 0;
    bool m_MixActive = true;
};

class System
{
public:
    Result release();
    Result setOutput(int32_t output);
    Result getOutput(int32_t* output);
    Result getNumDrivers(int32_t* count);
    Result getDriverInfo(int32_t id, char* name, int32_t nameLength, Guid* guid);
    Result getDriverCaps(int32_t id, uint32_t* caps, int32_t* outputRate, int32_t* speakerMode);
    Result setDriver(int32_t driver);
    Result getDriver(int32_t* driver);
    Result setSpeakerMode(int32_t speakerMode);
    Result getSpeakerMode(int32_t* speakerMode);
    Result setDSPBufferSize(uint32_t bufferLength, int32_t numBuffers);
    Result getDSPBufferSize(uint32_t* bufferLength, int32_t* numBuffers);
    Result setSoftwareFormat(int32_t sampleRate, int32_t format, int32_t numOutputChannels, int32_t maxInputChannels,
                             int32_t resampleMethod);
    Result getSoftwareFormat(int32_t* sampleRate, int32_t* format, int32_t* numOutputChannels, int32_t* maxInputChannels,
                             int32_t* resampleMethod, int32_t* bits);
    Result setSoftwareChannels(int32_t count);
    Result getSoftwareChannels(int32_t* count);
    Result setAdvancedSettings(AdvancedSettings* settings);
    Result getAdvancedSettings(AdvancedSettings* settings);
    Result setStreamBufferSize(uint32_t size, uint32_t unit);
    Result getStreamBufferSize(uint32_t* size, uint32_t* unit);
    Result setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek,
                         void* userAsyncRead, void* userAsyncCancel, int32_t blockAlign);
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    Result set3DListenerAttributes(int32_t listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);
    Result get3DListenerAttributes(int32_t listener, Vector* position, Vector* velocity, Vector* forward, Vector* up);
    Result registerOutput(const OutputDescription* description, uint32_t* handle);
    Result setOutputByPlugin(uint32_t handle);
    Result getOutputByPlugin(uint32_t* handle);
    Result getVersion(uint32_t* version);
    Result init(int32_t maxChannels, uint32_t flags, void* extraDriverData);
    Result update();
    Result close();
    Result getDSPClock(uint32_t* hi, uint32_t* lo);
    // The kit's own addition: a count that grows whenever a channel ends and, at each update, by the
    // channels whose voices the mixer made virtual or real since the last, so a caller that saw the
    // same count since its last reads of every channel's state knows that none of them changed.
    Result getVoiceStateRevision(uint64_t* revision);
    Result getMasterChannelGroup(ChannelGroup** group);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createDSPByType(int32_t type, DSP** dsp);
    Result createReverb(Reverb** reverb);
    Result createSound(const char* nameOrData, uint32_t mode, CreateSoundExInfo* exInfo, Sound** sound);
    Result createStream(const char* nameOrData, uint32_t mode, CreateSoundExInfo* exInfo, Sound** sound);
    Result playSound(int32_t channelId, Sound* sound, bool paused, Channel** channel);
    Result playDSP(int32_t channelId, DSP* dsp, bool paused, Channel** channel);
    Result getChannelsPlaying(int32_t* count);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

    // The kit's own additions for stepped clocking: the host's sample clock moves by `samples`;
    // the next update mixes every block that is then due. mixBlocks(n) advances n blocks and updates.
    Result advanceClock(uint64_t samples);
    Result mixBlocks(uint32_t blocks);
    // With AudioKitSettings::wavKeptOnRequest: the WAV output's file goes to its path at close.
    Result keepOutputFile();
    // With AudioKitSettings::recordChannelCalls: the channel setter calls since the last take, as
    // "<call>(<arguments>)" (numbers in %g, a pointer argument as 0 or 1 for null or given).
    std::vector<std::string> takeChannelCallRecord();

    std::unique_ptr<SystemImpl> m_Impl;
};
} // namespace AudioKit
