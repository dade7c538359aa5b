#pragma once
// AudioManager (class ID 11): the project's audio settings, a global game manager in slot 3, and the
// server of the audio kit's system: its start-up with the normal, safe and no-sound outputs, the
// master groups, pause and DSP time, output devices, configuration-changed resets, the plug-ins'
// effect definitions. It knows no component: sources, listeners, mixers, playable outputs and script
// filters join its tables (AudioMember), sources' spatial rows its arrays (AudioSourceSpatialTable),
// the module's parts (AudioModuleParts.cpp) add what each kit stage runs. 0, false or null without a kit.
// Threads: main thread; the kit calls the memory callbacks from any of its threads, the file
// callbacks from its stream thread and the master effect on its mixer thread.
#include "Modules/Audio/Public/AudioEffectHost.h"
#include "Modules/Audio/Public/AudioSourceSpatialTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/BaseClasses/Transform/TransformAccess.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/AudioKit/AudioKit.h"

#include <cstdint>

class AudioEffectInternal;
class AudioManager;
class GameObject;
class ScriptSampleBuffers;
class SoundHandle;
class SoundManager;
struct TypeRecord;

// The tables of members the manager serves; a member is in at most one table per handle it holds.
enum class AudioMemberKind : uint8_t
{
    Listener,        // the first is the active listener
    Source,          // active sources
    ScheduledSource, // sources whose queued play the next update starts
    Mixer,
    PlayableOutput,
    Filter,     // script filters
    ReverbZone, // m_ReverbZones: enabled reverb zones
    Count
};

// A source, listener, mixer, playable output or script filter as the manager sees it: it joins a
// table with one of its handles (AudioManager::Register) and the manager calls it back from there.
// Only the hooks of its tables are called: the frame update visits listeners, then sources, then
// reverb zones, then mixers, the fixed step listeners then sources; pause changes visit sources; the update's start visits scheduled sources.
class AudioMember
{
public:
    // The handle a member holds for each table it can join.
    using Handle = ListNode<AudioMember>;

    virtual void OnAudioUpdate() {}
    virtual void OnAudioFixedUpdate() {}
    virtual void OnAudioPauseChanged() {}
    // A listener's ear: where it is and how fast it moves, as its last update stored them; false for
    // members that are no ear.
    virtual bool GetEarPlace(Vector3f& position, Vector3f& velocity) const
    {
        (void)position, (void)velocity;
        return false;
    }
    // clock: the DSP clock now; the member decides its start tick (AudioManager::ScheduledStartTick).
    virtual void OnAudioScheduledStart(AudioManager& manager, uint64_t clock, uint32_t outputRate)
    {
        (void)manager, (void)clock, (void)outputRate;
    }

protected:
    ~AudioMember() = default;
};

// How a frame's update measures its sources against the listener: in one loop over the manager's
// arrays before the sources' updates, or each source alone in its update.
enum class AudioSourceMeasurement : uint8_t
{
    InArrays,
    OneByOne,
};

// The stages of the kit system's life at which the module's parts act on all their members.
enum class AudioKitStage : uint8_t
{
    Started,    // the system and its groups are up
    Shutdown,   // the system goes down: members release their kit objects, the groups still exist
    Released,   // the groups are released, the system still open
    Restarted,  // a reset started the system again
    Destroying, // the manager goes away
    Count
};

class AudioManager final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(AudioManager, GlobalGameManager)
    // Version 2, in stored order: "m_Volume", "Rolloff Scale", "Doppler Factor", "Default Speaker
    // Mode", "m_SampleRate", "m_DSPBufferSize", "m_VirtualVoiceCount", "m_RealVoiceCount",
    // "m_SpatializerPlugin", "m_AmbisonicDecoderPlugin", "m_DisableAudio", "m_VirtualizeEffects"
    // (then aligned), "m_RequestedDSPBufferSize". Data of version 1 takes the requested DSP buffer
    // size from "m_DSPBufferSize".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    // A driver's identifier, compared as two 64-bit words; all zero means the default driver.
    struct DeviceIdentifier
    {
        uint64_t words[2] = {0, 0};
        bool IsZero() const { return words[0] == 0 && words[1] == 0; }
        bool operator==(const DeviceIdentifier& other) const = default;
    };
    static_assert(sizeof(DeviceIdentifier) == 16);

    // The configuration the kit system was last started with.
    struct AudioConfig
    {
        int32_t speakerMode = AudioKit::kSpeakerModeStereo;
        int32_t sampleRate = 0;
        int32_t dspBufferSize = 0;
        int32_t virtualVoiceCount = 512;
        int32_t realVoiceCount = 32;
    };

    // A platform's part in the start-up and shutdown, called in array order.
    class PlatformHook
    {
    public:
        virtual void OnOutputSelected(AudioManager& manager) = 0;
        virtual void OnKitShutdown() = 0;
        virtual ~PlatformHook() = default;
    };

    static constexpr int32_t kFixedVelocityUpdate = 1;
    static constexpr int32_t kDynamicVelocityUpdate = 2;
    // The kit's debug flags the start-up asks for.
    static constexpr uint32_t kDebugFlags = 0x9000000;
    // The manager's source as its log entries name it.
    static constexpr const char* kSourceFile = "./Modules/Audio/Public/AudioManager";
    static constexpr const char* kCallbacksSourceFile = "./Modules/Audio/Public/AudioManager.Callbacks";
    static constexpr const char* kRecorderName = "QuarnAudioRenderer";

    AudioManager(MemLabelId label, ObjectCreationMode mode);

    // Starts the kit system when there is none (restarts it when the configuration changed), then
    // applies the volume and the 3D settings. Nothing when audio is disabled.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Speaker mode 1..7, rate 0 or 1..96000, DSP buffer sizes 0 or 1..8192, voices 1..4095 and 1..255,
    // volume 0..1, rolloff and doppler 0..10.
    void CheckConsistency() override;
    void Reset() override;
    // Shuts the kit down and releases its system, empties the registries.
    void PreDestroyCleanup() override;

    // --- the kit system ---
    bool StartAudioSystem(int32_t outputType = AudioKit::kOutputTypeAutoDetect);
    void ShutdownAudioSystem();
    // Shut down, start again, notify the configuration change. With previousOutputType, the output
    // type before the reset is written there.
    void ResetAudioSystem(int32_t* previousOutputType = nullptr);
    // One output attempt of the start-up; false leaves the system uninitialised.
    bool TryStartOutput(bool safeMode, int32_t outputType);
    void RerouteReverbUnits();
    // Records a failed result (m_LastErrorString, m_LastErrorCode) and reports
    // "<message>: "<kit text>" (<result>)" as an error at that file and line; true for kResultOk.
    bool CheckKitResult(AudioKit::Result result, const char* message, const char* file, int line);

    // --- the player loop ---
    void Update();
    void FixedUpdate();
    // The sources' part of Update: the moved sources' places written into the spatial arrays, every
    // row measured in one loop, then each source's update, which takes its row's measurement.
    void UpdateSources();
    void SetSourceMeasurement(AudioSourceMeasurement measurement)
    {
        m_SourceMeasurement = measurement;
        m_SourceSpatialTable.UnsettleAll();
    }
    AudioSourceSpatialTable& GetSourceSpatialTable() { return m_SourceSpatialTable; }
    const AudioSourceSpatialTable& GetSourceSpatialTable() const { return m_SourceSpatialTable; }
    // The kit's active speaker mode as a channel count; stereo without a kit system.
    int32_t GetOutputChannelCount() const;
    // The transform change system that follows the sources' transforms; -1 without a dispatch.
    int32_t GetSourceTransformSystem();

    // --- pause and the DSP clock ---
    void SetListenerPause(bool pause);
    bool GetListenerPause() const { return m_IsListenerPaused; }
    // Un-pausing after a start-up that fell back to the no-sound output resets the system once.
    void SetApplicationPause(bool pause);
    bool GetApplicationPause() const { return m_IsApplicationPaused; }
    // Seconds of DSP time without the paused time; 0 without a system.
    double GetDSPTime();
    uint64_t GetDSPClock();
    int32_t GetOutputSampleRate();
    int32_t GetDSPBufferSize();
    // The DSP tick a scheduled source starts at: time > 0 is a DSP time (seconds), time < 0 a delay
    // from the current clock.
    static uint64_t ScheduledStartTick(double time, uint32_t outputRate, uint64_t pausedTicks, uint64_t clock);
    void StartScheduledSources();

    // --- output devices and recording ---
    int32_t GetNumOutputDrivers();
    bool SetOutputDevice(const DeviceIdentifier* device);
    void SetPreferredOutputDevice(const DeviceIdentifier* device);
    const DeviceIdentifier& GetCurrentOutputDevice() const { return m_CurrentOutputDevice; }
    const DeviceIdentifier& GetPreferredOutputDevice() const { return m_PreferredOutputDevice; }
    // The kit renders into the output recorder until StopRecording; device changes wait for it.
    void BeginRecording();
    bool StopRecording();
    bool IsRecording() const { return m_IsRecording; }
    // The kit's system callback.
    static AudioKit::Result OnDeviceEvent(AudioKit::System* system, int32_t type, void* data1, void* data2);

    // --- configuration changes ---
    // When a change is pending: raises the engine-wide audio-configuration callbacks and the script
    // event (AudioSettings.OnAudioConfigurationChanged) with whether a device change caused it. A
    // third nested notice is refused.
    void InvokeConfigurationChanged();
    bool IsConfigurationChangePending() const { return m_ConfigChangedPending; }

    // Kit listener 0 takes the position, velocity, forward and up vectors; the spatializer data takes
    // the active listener's matrix (16 floats) when there is one.
    void SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                               const Vector3f& forward, const float* activeListenerMatrix);
    const SpatializerListenerData& GetSpatializerListenerData() const { return m_SpatializerListenerData; }

    // 1 when the object or an ancestor has a 3D rigid body, else 2 (always 2 while no 3D physics
    // classes are registered).
    int32_t GetAutomaticVelocityUpdateMode(GameObject& gameObject) const;
    // The 3D physics module's "Rigidbody" class, looked up once when the manager is made (classes are
    // all registered by then); null without the module's classes.
    const TypeRecord* GetRigidbodyType() const { return m_RigidbodyType; }

    // --- members and the module's parts ---
    // A member joins a table with one of its handles (at the back, or in front); a handle already in
    // a table moves. It leaves with Unregister or when the handle is destroyed.
    void Register(AudioMemberKind kind, AudioMember::Handle& handle, bool inFront = false);
    static void Unregister(AudioMember::Handle& handle) { handle.RemoveFromList(); }
    List<AudioMember>& GetMembers(AudioMemberKind kind) { return m_Members[static_cast<size_t>(kind)]; }
    const List<AudioMember>& GetMembers(AudioMemberKind kind) const { return m_Members[static_cast<size_t>(kind)]; }
    // A part's callback for a stage of the kit system; callbacks of a stage run in the order added.
    using KitCallback = void (*)(AudioManager& manager);
    void AddKitCallback(AudioKitStage stage, KitCallback callback);

    // The registered plug-ins' definitions whose flags meet the mask, in registry order, after the
    // registry is refreshed (first definition of a name wins; a plug-in gone loses its entries).
    // Empty while audio is disabled or there is no kit system.
    dynamic_array<AudioEffectInternal*> GetEffectDefinitions(uint64_t flagMask);
    // By exact name among definitions with the spatializer flag, or with the flags given.
    AudioEffectInternal* FindSpatializerEffect(const char* name);
    AudioEffectInternal* FindAmbisonicDecoderEffect(const char* name, uint64_t flags = 4);
    // Any registered definition of that exact name (the mixers' plug-in effects), after a refresh.
    AudioEffectInternal* FindEffectDefinition(const char* name);

    // --- sounds (through the sound manager, which the sounds' part makes and frees) ---
    // The kit's mode bits for a resource's sound of that kit sound type.
    static uint32_t ResourceSoundMode(int32_t soundType, bool streamed, bool compressed);
    static constexpr uint32_t kMovieSoundMode = 0x20004D1;
    SoundHandle* CreateSoundFromResource(Object& resource, int32_t soundType, int32_t format, int32_t frequency,
                                         int32_t channels, bool streamed, bool compressed, Object* owner);
    SoundHandle* CreateMovieSound(Object& movie);
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    void SetSoundManager(SoundManager* sounds) { m_SoundManager = sounds; }

    // --- the kit's objects ---
    AudioKit::System* GetFMODSystem() const { return m_FMODSystem; }
    AudioKit::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    AudioKit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    AudioKit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    AudioKit::DSP* GetMasterDSP() const { return m_MasterDSP; }

    dynamic_array<PlatformHook*>& GetPlatformHooks() { return m_PlatformHooks; }

    // --- state and settings ---
    const AudioConfig& GetActiveAudioConfig() const { return m_ActiveAudioConfig; }
    const core::string& GetLastErrorString() const { return m_LastErrorString; }
    int32_t GetLastErrorCode() const { return m_LastErrorCode; }
    bool GetNoSoundFallback() const { return m_NoSoundFallback; }
    uint64_t GetPausedTicks() const { return m_PausedTicks; }
    float GetAppliedVolume() const { return m_AppliedVolume; }

    bool GetDisableAudio() const { return m_DisableAudio; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume) { m_Volume = volume; }
    float GetRolloffScale() const { return m_RolloffScale; }
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }
    int32_t GetSpeakerMode() const { return m_DefaultSpeakerMode; }
    void SetSpeakerMode(int32_t mode) { m_DefaultSpeakerMode = mode; }
    int32_t GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(int32_t rate) { m_SampleRate = rate; }
    int32_t GetDSPBufferSizeSetting() const { return m_DSPBufferSize; }
    void SetDSPBufferSizeSetting(int32_t size) { m_DSPBufferSize = size; }
    int32_t GetRequestedDSPBufferSize() const { return m_RequestedDSPBufferSize; }
    void SetRequestedDSPBufferSize(int32_t size) { m_RequestedDSPBufferSize = size; }
    int32_t GetVirtualVoiceCount() const { return m_VirtualVoiceCount; }
    void SetVirtualVoiceCount(int32_t count) { m_VirtualVoiceCount = count; }
    int32_t GetRealVoiceCount() const { return m_RealVoiceCount; }
    void SetRealVoiceCount(int32_t count) { m_RealVoiceCount = count; }
    const core::string& GetSpatializerPlugin() const { return m_SpatializerPlugin; }
    void SetSpatializerPlugin(const char* name) { m_SpatializerPlugin = name; }
    const core::string& GetAmbisonicDecoderPlugin() const { return m_AmbisonicDecoderPlugin; }
    void SetAmbisonicDecoderPlugin(const char* name) { m_AmbisonicDecoderPlugin = name; }
    bool GetVirtualizeEffects() const { return m_VirtualizeEffects; }
    void SetVirtualizeEffects(bool value) { m_VirtualizeEffects = value; }

    // --- script filters ---
    // The script arrays the kit's callbacks share, made on first use (by the filters' part, which
    // also frees them).
    ScriptSampleBuffers* GetScriptSampleBuffersIfExists() const { return m_ScriptSampleBuffers; }
    ScriptSampleBuffers& GetScriptSampleBuffers();
    void SetScriptSampleBuffers(ScriptSampleBuffers* buffers) { m_ScriptSampleBuffers = buffers; }

protected:
    ~AudioManager() override;

private:
    void SetDefaults();
    void UpdatePauseState();
    void ApplyDeferredDeviceChange();
    void ReleaseChannelGroups();
    bool ConfigurationDiffers() const;
    void RunKitStage(AudioKitStage stage);

    // Settings.
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int32_t m_DefaultSpeakerMode;
    int32_t m_SampleRate;
    int32_t m_DSPBufferSize;
    int32_t m_VirtualVoiceCount;
    int32_t m_RealVoiceCount;
    core::string m_SpatializerPlugin;
    core::string m_AmbisonicDecoderPlugin;
    bool m_DisableAudio;
    bool m_VirtualizeEffects;
    int32_t m_RequestedDSPBufferSize;

    // Run time.
    dynamic_array<PlatformHook*> m_PlatformHooks;
    float m_AppliedVolume = 1.0f;
    bool m_IsListenerPaused = false;
    bool m_IsApplicationPaused = false;
    bool m_DeviceChangeDeferred = false;
    DeviceIdentifier m_DeferredDevice;
    AudioKit::System* m_FMODSystem = nullptr;
    AudioKit::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    AudioKit::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    AudioKit::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    AudioKit::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    AudioKit::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    uint32_t m_DriverCaps = 0;
    int32_t m_DriverSpeakerMode = AudioKit::kSpeakerModeStereo;
    int32_t m_LastRequestedDSPBufferSize = 0;
    SpatializerListenerData m_SpatializerListenerData;
    const TypeRecord* m_RigidbodyType = nullptr;
    AudioConfig m_ActiveAudioConfig;
    core::string m_LastErrorString;
    int32_t m_LastErrorCode = 0;
    List<AudioMember> m_Members[static_cast<size_t>(AudioMemberKind::Count)];
    AudioSourceSpatialTable m_SourceSpatialTable;
    AudioSourceMeasurement m_SourceMeasurement = AudioSourceMeasurement::InArrays;
    int32_t m_SourceTransformSystem = -1;
    dynamic_array<TransformAccess> m_MovedTransforms{kMemAudio};
    dynamic_array<KitCallback> m_KitCallbacks[static_cast<size_t>(AudioKitStage::Count)];
    dynamic_array<AudioEffectInternal*> m_EffectDefinitions{kMemAudio};
    uint64_t m_PausedTicks = 0;
    uint64_t m_PauseStartTick = 0;
    bool m_PauseStarted = false;
    int32_t m_DefaultDSPBufferLength = 0;
    SoundManager* m_SoundManager = nullptr;
    bool m_ConfigChangedPending = false;
    bool m_ConfigChangedByDevice = false;
    bool m_ResetRequested = false;
    int32_t m_ConfigCallbackDepth = 0;
    AudioKit::DSP* m_MasterDSP = nullptr;
    DeviceIdentifier m_PreferredOutputDevice;
    DeviceIdentifier m_CurrentOutputDevice;
    bool m_NoSoundFallback = false;
    bool m_IsRecording = false;
    uint32_t m_OutputPluginHandle = 0;
    ScriptSampleBuffers* m_ScriptSampleBuffers = nullptr;
    bool m_OutputPluginRegistered = false;
    int32_t m_RecorderSavedOutput = AudioKit::kOutputTypeAutoDetect;
};

// The manager in slot 3; null when there is none.
AudioManager* GetAudioManager();

// Adds the module's parts' callbacks to a new manager: defined by the module's assembly
// (AudioModule.cpp), which knows the parts; the manager knows only the stages.
void InstallAudioModuleParts(AudioManager& manager);
