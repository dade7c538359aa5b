#pragma once
// AudioSource (class ID 82), one of the audio manager's members: plays clips at its game object on a
// main channel (Play), one-shot channels (PlayOneShot) and channels other modules hand it
// (AdoptChannel), into the dry group "ASrcDryGroup", then the wet group "ASrcWetGroup" (which carries
// the game object's script filters), then its output mixer group or one of the manager's four
// listener groups. A play is queued paused; the manager's next update starts it, at once, after a
// delay or at a DSP time. Each update measures the source against the active listener (rolloff,
// spatial blend, spread, reverb send, doppler; the distance, rolloff and doppler shift from its row
// of the manager's arrays when the frame's loop measured it) once for every live channel. Main thread.
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioBehaviour.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class AudioClip;
class AudioCustomFilter;
class AudioListener;
class Transform;
class AudioManager;
class SafeBinaryRead;

// A source's reference to its output mixer group, stored as "PPtr<AudioMixerGroup>" by instance ID and
// resolved when the source routes its output.
struct AudioMixerGroupReference
{
    int32_t instanceID = 0;
};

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

class AudioSource final : public AudioBehaviour, public AudioMember
{
    QUARN_DECLARE_OBJECT(AudioSource, AudioBehaviour)
    // Version 4, after the behaviour's fields: "OutputAudioMixerGroup", "m_audioClip",
    // "m_PlayOnAwake" (aligned), "m_Volume", "m_Pitch", "Loop", "Mute", "Spatialize",
    // "SpatializePostEffects" (aligned), "Priority", "DopplerLevel", "MinDistance", "MaxDistance",
    // "Pan2D", "rolloffMode", "BypassEffects", "BypassListenerEffects", "BypassReverbZones" (aligned),
    // "rolloffCustomCurve", "panLevelCustomCurve", "spreadCustomCurve", "reverbZoneMixCustomCurve".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kMaxPriority = 256;
    static constexpr float kMaxDopplerLevel = 5.0f;

    // A one-shot: its list node and its channel.
    struct OneShot
    {
        ListNode<OneShot> node{this};
        SoundChannel channel;
    };

    // What one update computes once and writes into every channel of the source.
    struct ParameterCache
    {
        Vector3f position = Vector3f(0, 0, 0);
        Vector3f velocity = Vector3f(0, 0, 0);
        float distance = 0;                              // to the active listener; 0 without one
        Vector3f relativeVelocity = Vector3f(0, 0, 0);   // source minus listener
        Vector3f relativePosition = Vector3f(0, 0, 0);   // source minus listener; (0, 0, 1) without one
        float panLevel = 0;                              // the spatial blend, [0, 1]
        float spread = 0;                                // degrees, [0, 360]
        float stereoPan = 0;
        float minDistance = 0;
        float maxDistance = 0;
        float reverbZoneMix = 0;                         // [0, 1.1]
        int32_t reverbRoomLevel = 0;                     // the same send in millibels
        float dopplerPitch = 0;
        float dopplerLevel = 0;                          // DopplerLevel as of the previous update
        Matrix4x4f sourceMatrix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        Matrix4x4f listenerMatrix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        int32_t outputChannels = 0;
        float attenuation = 0;
        float volume = 0;
        bool mute = false;
        int32_t priority = 0;
    };

    // What a spatializer or an ambisonic decoder plug-in shares with the source (byte layouts fixed
    // by the plug-in interface). The plug-in sets the callback; the source writes the rest.
    using DistanceAttenuationCallback = int32_t (*)(void* effectState, float distance, float attenuationIn,
                                                    float* attenuationOut);
    struct PluginPlacement
    {
        float listenerMatrix[16];
        float sourceMatrix[16];
        float spatialBlend;
        float reverbZoneMix;
        float spread;
        float stereoPan;
        DistanceAttenuationCallback distanceAttenuationCallback;
    };
    struct SpatializerData
    {
        PluginPlacement placement;
        float minDistance;
        float maxDistance;
    };
    // The decoder's parameter values are the source's own (+infinity: not set).
    struct AmbisonicData
    {
        PluginPlacement placement;
        int32_t outputChannels;
        float volume;
        dynamic_array<float> parameters{kMemAudio};
    };
    static_assert(offsetof(PluginPlacement, distanceAttenuationCallback) == 144 && sizeof(PluginPlacement) == 152);
    static_assert(offsetof(SpatializerData, maxDistance) == 156 && sizeof(SpatializerData) == 160);
    static_assert(offsetof(AmbisonicData, outputChannels) == 152 && offsetof(AmbisonicData, volume) == 156 &&
                  offsetof(AmbisonicData, parameters) == 160);

    // Rolloff factor at a distance by the rolloff mode, [0, 1].
    float EvaluateRolloff(float distance) const;

    AudioSource(MemLabelId label, ObjectCreationMode mode);
    // The handlers of "OnDidAddComponent" and "OnDidRemoveComponent": the effect chain is rebuilt.
    static void InitializeClass();

    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The defaults a new component in the editor starts from; the parameter cache is cleared.
    void Reset() override;
    // Brings stored settings into their ranges and gives empty curves their default keys, silently.
    void CheckConsistency() override;
    // Version 1 data kept a rolloff factor and volume limits: replaces the rolloff curve by keys
    // sampled from that attenuation over distance (times are distances, up to MaxDistance).
    void ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume);
    bool GetLoadedFromOlderVersion() const { return m_LoadedFromOlderVersion; }
    // Deferred play-on-awake, then the channels' parameters (dynamic velocity mode).
    void Update() override;
    void FixedUpdate() override;
    // Play-on-awake and the re-attachment of adopted channels.
    void AddToManager() override;
    // Releases the channels and groups, then leaves the manager's lists.
    void RemoveFromManager() override;

    // Stops every channel (adopted ones are muted) and releases both groups.
    void ReleaseResources();

    // --- transport ---
    // t = 0 plays at the manager's next update, t < 0 that many seconds after the DSP clock at that
    // update, t > 0 at DSP time t (without paused time).
    void Play(double t = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    void Pause();
    bool IsPlaying() const;
    // The source's updates no longer skip: every change of the source or its channels calls it (a
    // setter, a play, a stop, a pause), as its row shows no change but its own.
    void Unsettle();
    void SetScheduledStartTime(double time);
    // Moves a scheduled start later by delta ticks when the new start is after now.
    void ShiftScheduledStart(uint64_t delta, uint64_t now);
    // Paused while the application pause, a counted listener pause or the user pause holds.
    void ApplyPauseState();
    // Takes a channel made elsewhere into the source.
    void AdoptChannel(const SoundChannel& channel);

    // --- the queued start (the audio manager's update) ---
    double GetPendingTime() const { return m_PendingTime; }
    void SetHasScheduledStart(bool scheduled);
    SoundChannel& GetMainChannel() { return m_Channel; }
    AudioMember::Handle& GetSourceNode() { return m_SourceNode; }
    AudioMember::Handle& GetScheduledNode() { return m_ScheduledNode; }
    // The manager's hooks.
    void OnAudioUpdate() override { Update(); }
    void OnAudioFixedUpdate() override { FixedUpdate(); }
    void OnAudioPauseChanged() override { ApplyPauseState(); }
    // Sets the queued play's start tick on the main channel and joins the active sources.
    void OnAudioScheduledStart(AudioManager& manager, uint64_t clock, uint32_t outputRate) override;

    // --- position and pitch ---
    float GetTime() const;
    void SetTime(float seconds);
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }

    // --- settings ---
    AudioClip* GetClip() const;
    void SetClip(AudioClip* clip);
    int32_t GetOutputAudioMixerGroup() const { return m_OutputAudioMixerGroup.instanceID; }
    void SetOutputAudioMixerGroup(int32_t groupInstanceID);
    // Re-attaches the source's groups to its mixer group's output, or to the manager's groups.
    void UpdateOutputRouting();
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    int32_t GetPriority() const { return m_Priority; }
    void SetPriority(int32_t priority);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore);
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetBypassReverbZones(bool bypass);
    int32_t GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int32_t mode);

    // --- spatial settings ---
    float GetPanStereo() const { return m_Pan2D; }
    void SetPanStereo(float pan);
    float GetSpatialBlend() const;
    void SetSpatialBlend(float blend);
    float GetSpread() const;
    void SetSpread(float degrees);
    float GetReverbZoneMix() const;
    void SetReverbZoneMix(float mix);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    int32_t GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int32_t mode);
    bool GetSpatialize() const { return m_Spatialize; }
    void SetSpatialize(bool spatialize);
    bool GetSpatializePostEffects() const { return m_SpatializePostEffects; }
    void SetSpatializePostEffects(bool post);

    // --- the effect chain ---
    // When the wet group exists and the chain is dirty: the game object's script filter units in
    // component order on the wet group (but the one the source plays as its sound), then the
    // spatializer's place, the effects' active state re-applied and the chain clean.
    void ApplyFilters();
    // The filter units of the game object's script components in component order, made on demand.
    void CollectFilterDSPs(dynamic_array<AudioKit::DSP*>& dsps);
    // Switches the spatializer unit on or off (virtualization switches effects off).
    void SetEffectsActive(bool active);
    // The custom filter a clip-less source plays as its sound; null while it plays none.
    AudioCustomFilter* GetCustomFilterLink() const { return m_CustomFilter; }
    bool GetEffectsInactive() const { return m_EffectsInactive; }
    AudioKit::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }

    // --- what tests and the manager read ---
    AudioKit::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    AudioKit::ChannelGroup* GetWetGroup() const { return m_wetGroup; }
    const List<OneShot>& GetOneShots() const { return m_OneShots; }
    const dynamic_array<SoundChannel>& GetAdoptedChannels() const { return m_AdoptedChannels; }
    const ParameterCache& GetParameterCache() const { return m_Cache; }
    // The source's row in the manager's spatial arrays; AudioSourceSpatialTable::kNoRow without one.
    uint32_t GetSpatialRow() const { return m_SpatialRow; }
    bool GetEffectChainDirty() const { return m_EffectChainDirty; }
    void MarkEffectChainDirty() { m_EffectChainDirty = true; }
    uint32_t GetStartSample() const { return m_StartSample; }
    const AnimationCurve& GetRolloffCustomCurve() const { return m_RolloffCustomCurve; }
    // A curve handed out to be changed: the source's updates no longer skip.
    AnimationCurve& GetRolloffCustomCurve();
    AnimationCurve& GetPanLevelCustomCurve();
    AnimationCurve& GetSpreadCustomCurve();
    AnimationCurve& GetReverbZoneMixCustomCurve();
    const AmbisonicData* GetAmbisonicData() const { return m_AmbisonicData; }
    const SpatializerData* GetSpatializerData() const { return m_SpatializerData; }

private:
    ~AudioSource() override;

    // The fields version 1 stored, with its rolloff settings converted.
    void TransferVersion1(SafeBinaryRead& transfer);
    // Version 2 kept the curves' times as distances: they become fractions of MaxDistance.
    void RescaleVersion2Curves();

    void SetupGroups();
    void ApplySettings();
    // A clip-less play: the game object's first script filter with a unit becomes the source's sound.
    void PlayCustomFilter(AudioManager& manager, double t);
    void SetCustomFilterLink(AudioCustomFilter* filter);
    void ReleaseIfIdle(bool keepAdopted);
    void MuteAdoptedChannels();
    void ReattachAdoptedChannels();
    void StopAdoptedChannels();
    // One channel update: the live channels collected, the cache refreshed and written into each.
    void UpdateChannelParameters(AudioManager* manager);
    // Answers whether the cache took its row's measurement of the open pass.
    bool UpdateParameterCache();
    // --- the source's row in the manager's spatial arrays ---
    AudioSourceSpatialTable::Settings GetSpatialSettings() const;
    // The manager's table when it holds this source's row.
    AudioSourceSpatialTable* GetOwnSpatialRowTable(AudioManager* manager) const;
    void PushSpatialSettings();
    // Whether this update, measured from its row, left the source as it found it, so that the next
    // one, given the same inputs, would change nothing either.
    bool MaySettle(const SoundChannelInstance& channel, bool measuredInArrays) const;
    void RemoveSpatialRow();
    // After a measurement made here: the row made (from the transform, null when it was not read), or
    // brought to what the cache holds.
    void StoreSpatialRow(AudioManager* manager, Transform* transform);
    // Writes the cache into the channel; true when the channel is virtual.
    bool ApplyCachedParameters(SoundChannelInstance& channel);
    // The volume after the spatializer's share of the attenuation; sets the dry group's audibility.
    void CalculateAudibility();
    // The matrices (and channel count) into the plug-in records that exist.
    void UpdateSpatializerData();
    void UpdateAmbisonicData();
    void SharePlacement(PluginPlacement& placement) const;
    // An ambisonic clip's play: the record made, the channel's decoder made and its parameters
    // exchanged with the record.
    void SetupAmbisonicDecoder(SoundChannelInstance& channel);
    // The velocity of the rigid body on the source's own game object; false without one.
    bool GetOwnBodyVelocity(Vector3f& velocity) const;
    // Resolves an automatic velocity mode for good.
    int32_t ResolveVelocityUpdateMode();
    // Re-parents the group under the parent unless it is there already.
    void AttachGroup(AudioKit::ChannelGroup* group, AudioKit::ChannelGroup* parent, int line);
    void LeaveManagerLists();
    // The main channel and every one-shot channel that still have a live instance.
    template <class Visit> void ForEachOwnChannel(Visit visit)
    {
        if (SoundChannelInstance* channel = m_Channel.Get())
            visit(*channel);
        for (ListNode<OneShot>* node = m_OneShots.Front(); node != nullptr; node = m_OneShots.Next(*node))
            if (SoundChannelInstance* channel = node->GetData()->channel.Get())
                visit(*channel);
    }

    // Stored settings.
    AudioMixerGroupReference m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_Spatialize = false;
    bool m_SpatializePostEffects = false;
    int32_t m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    int32_t m_RolloffMode = static_cast<int32_t>(AudioRolloffMode::Logarithmic);
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    // Run-time settings.
    bool m_IgnoreListenerPause = false;
    bool m_IgnoreListenerVolume = false;
    int32_t m_VelocityUpdateMode = static_cast<int32_t>(AudioVelocityUpdateMode::Auto);

    // Run-time state.
    SoundChannel m_Channel;
    List<OneShot> m_OneShots;
    dynamic_array<SoundChannel> m_AdoptedChannels;
    // The live channels of one parameter update, held bare: nothing in the update ends a channel, and a
    // copied handle would take and drop a shared reference per channel per frame.
    dynamic_array<SoundChannelInstance*> m_ScratchChannels;
    AudioKit::ChannelGroup* m_dryGroup = nullptr;
    AudioKit::ChannelGroup* m_wetGroup = nullptr;
    bool m_EffectChainDirty = true;
    AudioMember::Handle m_ScheduledNode{this};
    AudioMember::Handle m_SourceNode{this};
    double m_PendingTime = 0.0;
    bool m_DeferredPlayOnAwake = false;
    bool m_HasScheduledStartTime = false;
    bool m_UserPaused = true;
    bool m_EffectsInactive = false;
    uint64_t m_PauseStartClock = 0;
    bool m_PauseStarted = false;
    uint32_t m_StartSample = 0;
    ParameterCache m_Cache;
    uint32_t m_SpatialRow = AudioSourceSpatialTable::kNoRow;
    bool m_KitRefusedUpdate = false; // a value of the last channel update was refused: the next one tries again
    bool m_LoadedFromOlderVersion = false;
    // The spatializer unit and its record come with a spatializer plug-in's effect; the ambisonic
    // record with the first ambisonic play.
    AudioCustomFilter* m_CustomFilter = nullptr;
    AudioKit::DSP* m_SpatializerDSP = nullptr;
    AudioKit::DSPConnection* m_DspCon = nullptr;
    SpatializerData* m_SpatializerData = nullptr;
    AmbisonicData* m_AmbisonicData = nullptr;
};
