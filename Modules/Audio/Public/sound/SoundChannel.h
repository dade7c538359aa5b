#pragma once
// One playing voice of a sound. A SoundChannelInstance exists from the moment a play is asked for,
// also while the sound still loads and the kit has no channel for it: every parameter set while it
// is unbound is kept in its ParameterBuffer and replayed, in a fixed order, when a kit channel is
// bound. The audio system owns it; it is destroyed when its kit channel ends (the kit's end
// callback, also raised from inside Stop) or at once by Stop while unbound, and every SoundChannel
// (a weak handle) then reads null.
//
// Threads: main thread only (asserted), the kit callback included.
#include "Modules/Audio/Public/sound/SoundManager.h"

#include <initializer_list>

class SoundChannelInstance
{
public:
    // What is kept while unbound, with one dirty flag per parameter (one per delay type for each
    // half of the delays) and a summary flag.
    struct ParameterBuffer
    {
        AudioKit::Vector pos, vel;
        float minDist = 0, maxDist = 0;
        float spread = 0;
        AudioKit::ChannelGroup* group = nullptr;
        uint32_t delayhi[AudioKit::kDelayTypeCount] = {};
        uint32_t delaylo[AudioKit::kDelayTypeCount] = {};
        uint32_t position_pcm = 0;
        int32_t priority = 0;
        AudioKit::ReverbChannelProperties reverbproperties;
        bool mute = false;
        bool loop = false;

        bool dirtyPos = false, dirtyVel = false;
        bool dirtyMinDist = false, dirtyMaxDist = false;
        bool dirtySpread = false, dirtyGroup = false;
        bool dirtyDelayHi[AudioKit::kDelayTypeCount] = {};
        bool dirtyDelayLo[AudioKit::kDelayTypeCount] = {};
        bool dirtyPositionPCM = false, dirtyPriority = false, dirtyReverb = false;
        bool dirtyMute = false, dirtyLoop = false;
        bool anyDirty = false;

        // Sends every buffered parameter in the replay order and clears its flags.
        void Apply(AudioKit::Channel* channel);
    };

    static constexpr uint8_t kChannelFlagApplyOneShotVolume = 1u << 0;

    SoundChannelInstance(SoundHandle handle, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    // --- parameters: stored, sent when bound (the kit's result) or buffered (0) ---
    AudioKit::Result set3DAttributes(const AudioKit::Vector* pos, const AudioKit::Vector* vel);
    AudioKit::Result set3DMinMaxDistance(float minDist, float maxDist);
    AudioKit::Result set3DSpread(float spread);
    AudioKit::Result setChannelGroup(AudioKit::ChannelGroup* group);
    AudioKit::Result setDelay(int32_t delaytype, uint32_t delayhi, uint32_t delaylo);
    AudioKit::Result setMute(bool mute);
    AudioKit::Result setPriority(int32_t priority);
    AudioKit::Result setReverbProperties(const AudioKit::ReverbChannelProperties* reverbproperties);
    AudioKit::Result SetLoop(bool loop);
    // Always 0; a kit answer of 54 (still seeking) is retried by Update.
    AudioKit::Result SetPositionPCM(uint32_t position);

    // --- queries ---
    AudioKit::Result getDelay(int32_t delaytype, uint32_t* delayhi, uint32_t* delaylo);
    AudioKit::Result getReverbProperties(AudioKit::ReverbChannelProperties* reverbproperties);
    AudioKit::Result isPlaying(bool* playing);
    AudioKit::Result isVirtual(bool* isVirtual);
    AudioKit::Result GetPositionPCM(uint32_t* position_pcm);

    // --- the mix, from the fields below; nothing while unbound ---
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void UpdateStereoPan();
    void Update3DPanLevel();

    // --- a 3D source's update in one kit call ---
    // What the caller reports of its own beside the channel's reports.
    struct FrameResults
    {
        AudioKit::Result spread = AudioKit::kResultOk;
        AudioKit::Result minMaxDistance = AudioKit::kResultOk;
        AudioKit::Result priority = AudioKit::kResultOk;
        bool isVirtual = true;
        bool taken = false; // the kit took every value and answered its virtual state
    };
    // The same as set3DAttributes, Update3DPanLevel, set3DSpread (withSpread), UpdateStereoPan,
    // set3DMinMaxDistance, UpdatePitch, UpdateVolume, setMute, setPriority and isVirtual in turn (each
    // value kept, buffered while unbound, each failure reported as those report it), in one kit call.
    // The frame comes with the source's position, velocity, spread, distances, mute and priority; the
    // channel puts the kit's ranges on them and fills in the rest from the fields below.
    FrameResults ApplyFrame(AudioKit::ChannelFrame& frame, bool withSpread);

    // --- lifecycle ---
    void SetFMODChannel(AudioKit::Channel* channel);
    void ApplyBufferedParameters();
    // Unbound: destroyed at once. Bound: the kit's end callback destroys it inside the stop.
    void Stop();
    // Retries a deferred position.
    void Update();
    static AudioKit::Result FMODChannelCallback(AudioKit::Channel* channel, int32_t type, void* data1, void* data2);

    AudioKit::Channel* GetFMODChannel() const { return m_FMODChannel; }
    bool IsBound() const { return m_FMODChannel != nullptr; }
    const ParameterBuffer& GetBuffer() const { return m_Buffer; }
    const SoundHandle& GetSoundHandle() const { return m_SoundHandle; }

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    AudioKit::Channel* m_FMODChannel = nullptr;
    SoundHandle m_SoundHandle;
    ListNode<SoundChannelInstance> m_ChannelListNode{this};
    ListNode<SoundChannelInstance> m_PendingListNode{this};
    ListNode<SoundChannelInstance> m_AllChannelsNode{this};
    float m_SourceVolume = 1.0f;
    float m_OneShotVolume = 1.0f;
    float m_Pitch = 1.0f;
    float m_DopplerPitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    float m_Pan = 0.0f;
    float m_SpatialLevel = 1.0f;
    float m_AttenuationVolume = 1.0f;
    bool m_Paused;
    // The channel's ambisonic decoder unit, added to the kit channel at binding and released with
    // the object.
    AudioKit::DSP* m_EffectDSP = nullptr;
    float m_AmbisonicVolume = 1.0f;
    uint8_t m_ChannelFlags = 0;
    WeakPtr<SoundChannelInstance>::SharedData* m_WeakData = nullptr;

private:
    friend class SoundChannel;
    // Unbound: sets the parameter's dirty flags and the summary flag and answers true; bound:
    // clears the parameter's flags (the summary flag stays) and answers false.
    bool KeepWhileUnbound(std::initializer_list<bool*> dirtyFlags);
    // The values the mix setters send, from the fields.
    float MixVolume() const;
    float MixFrequency() const { return m_Pitch * m_DopplerPitch * m_BaseFrequency; }
    // A finished stream is not kept open by its clip: the clip's handle goes when it still names
    // this channel's stream.
    void ReleaseClipStreamHandle();
    // Unbound: writes the value (when out is given) and answers true; bound: false.
    template <class T> bool AnswerWhileUnbound(T* out, T value) const
    {
        if (m_FMODChannel != nullptr)
            return false;
        if (out != nullptr)
            *out = value;
        return true;
    }
    void DestroySelf();
};

// A weak handle to a channel object; null once the object is gone.
class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(SoundChannelInstance* instance);

    // Allocates a channel object on the sound (audio label) and answers a handle to it.
    static SoundChannel Create(const SoundHandle& handle, bool paused);

    SoundChannelInstance* operator->() const;
    SoundChannelInstance* Get() const { return m_Instance.Get(); }
    bool IsNull() const { return Get() == nullptr; }
    explicit operator bool() const { return !IsNull(); }

private:
    WeakPtr<SoundChannelInstance> m_Instance;
};
