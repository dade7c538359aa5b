#pragma once
// SampleClip (class ID 271) and AudioClip (class ID 83): the asset of one sound. The clip keeps its
// format facts, how it loads and where its sound bank lies (m_Resource, a region of a resource file),
// and a SoundHandle to the kit sound made from it, loaded with the clip or at first play. SampleClip
// declares the fields; AudioClip stores them and adds the loading hooks. With audio disabled (or no
// audio manager) every operation that would reach the kit does nothing and reports nothing.
// Threads: main thread, except PrepareLoadedData (may run on the loader's thread; it only creates an
// unregistered sound instance).
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/File/StreamedResource.h"

#include <atomic>
#include <cstdint>

class SampleClip : public NamedObject
{
    QUARN_DECLARE_OBJECT(SampleClip, NamedObject)
    // The name part only; AudioClip stores the fields.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    enum LoadType : int32_t
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };
    // Compression formats the clip's code tells apart (numbers only otherwise).
    static constexpr int32_t kFormatWithFixedLoopPoints = 7;

    SampleClip(MemLabelId label, ObjectCreationMode mode);

    void PreDestroyCleanup() override;

    // m_Sound = the sound manager's handle for the clip's resource, sub-sound, mode and flags.
    void LoadSound();
    // Releases m_Sound and destroys every sound of the clip.
    void UnloadSound();
    // A channel object on the clip's sound (loading it first when needed), with a scheduled start
    // at that DSP clock when not 0; null with audio disabled or no sound.
    SoundChannel CreateChannel(bool paused, uint64_t startTime = 0);
    // m_Sound's load state; 0 with audio disabled or no sound.
    SoundHandle::LoadState GetLoadState() const;
    // Leaves the sound manager's modified list; a persistent clip is read again from its file.
    void RestoreAfterPlayMode();
    // Releases m_Sound when it names the same record as the handle.
    void ReleaseSoundIfSame(const SoundHandle& handle);

    // The clip's kit mode and handle flags (AudioClip computes them from its fields).
    virtual uint32_t CalculateFMODMode() const { return 0; }
    virtual uint32_t CalculateHandleFlags() const { return 0; }

    // How many channels sources started on the clip (counted atomically; sources on any thread may
    // read it).
    void IncrementPlayCount() { m_PlayCount.fetch_add(1, std::memory_order_relaxed); }
    int32_t GetPlayCount() const { return m_PlayCount.load(std::memory_order_relaxed); }

    WeakPtr<SampleClip> GetWeakPtr() const { return WeakPtr<SampleClip>(m_WeakData); }
    SoundHandle& GetSoundHandle() { return m_Sound; }
    ListNode<SampleClip>& GetModifiedClipsNode() { return m_ModifiedClipsNode; }

    int32_t GetLoadType() const { return m_LoadType; }
    void SetLoadType(int32_t type) { m_LoadType = type; }
    int32_t GetChannels() const { return m_Channels; }
    void SetChannels(int32_t channels) { m_Channels = channels; }
    int32_t GetFrequency() const { return m_Frequency; }
    void SetFrequency(int32_t frequency) { m_Frequency = frequency; }
    int32_t GetBitsPerSample() const { return m_BitsPerSample; }
    void SetBitsPerSample(int32_t bits) { m_BitsPerSample = bits; }
    float GetLength() const { return m_Length; }
    void SetLength(float length) { m_Length = length; }
    bool GetIsTrackerFormat() const { return m_IsTrackerFormat; }
    void SetIsTrackerFormat(bool tracker) { m_IsTrackerFormat = tracker; }
    bool GetAmbisonic() const { return m_Ambisonic; }
    void SetAmbisonic(bool ambisonic) { m_Ambisonic = ambisonic; }
    int32_t GetSubsoundIndex() const { return m_SubsoundIndex; }
    void SetSubsoundIndex(int32_t index) { m_SubsoundIndex = index; }
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    void SetPreloadAudioData(bool preload) { m_PreloadAudioData = preload; }
    bool GetLoadInBackground() const { return m_LoadInBackground; }
    void SetLoadInBackground(bool background) { m_LoadInBackground = background; }
    bool GetLegacy3D() const { return m_Legacy3D; }
    void SetLegacy3D(bool legacy) { m_Legacy3D = legacy; }
    const StreamedResource& GetResource() const { return m_Resource; }
    void SetResource(const StreamedResource& resource) { m_Resource = resource; }
    int32_t GetCompressionFormat() const { return m_CompressionFormat; }
    void SetCompressionFormat(int32_t format) { m_CompressionFormat = format; }

protected:
    ~SampleClip() override;

    int32_t m_LoadType = kDecompressOnLoad;
    int32_t m_Channels = 0;
    int32_t m_Frequency = 0;
    int32_t m_BitsPerSample = 0;
    float m_Length = 0;
    bool m_IsTrackerFormat = false;
    bool m_Ambisonic = false;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;

    SoundHandle m_Sound;
    std::atomic<int32_t> m_PlayCount{0};
    WeakPtr<SampleClip>::SharedData* m_WeakData = nullptr;
    ListNode<SampleClip> m_ModifiedClipsNode{this};
};

class AudioClip final : public SampleClip
{
    QUARN_DECLARE_OBJECT(AudioClip, SampleClip)
    // After the name: "m_LoadType", "m_Channels", "m_Frequency", "m_BitsPerSample", "m_Length",
    // "m_IsTrackerFormat", "m_Ambisonic" (aligned), "m_SubsoundIndex", "m_PreloadAudioData",
    // "m_LoadInBackground", "m_Legacy3D" (aligned), "m_Resource", "m_CompressionFormat" (aligned).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    AudioClip(MemLabelId label, ObjectCreationMode mode);

    // Unloads the sound, then the SampleClip clean-up.
    void PreDestroyCleanup() override;
    // The post-read hook (PrepareSoundAfterRead): a preloading, non-streaming clip creates its sound
    // instance here.
    void PrepareLoadedData() override;
    void PrepareSoundAfterRead();
    // Registers the instance the post-read hook made, or reloads a preloading clip's sound.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Loads the sound before a play; a clip that does not preload joins the modified list. True.
    bool LoadAudioData();
    // Destroys the sound (waiting for a load in flight); a preloading clip joins the modified
    // list. True.
    bool UnloadAudioData();

    uint32_t CalculateFMODMode() const override;
    uint32_t CalculateHandleFlags() const override;

    float get_length() const { return m_Length; }
    bool get_preloadAudioData() const { return m_PreloadAudioData; }
    SoundHandle::Instance* GetPendingSoundInstance() const { return m_PendingSoundInstance; }

protected:
    ~AudioClip() override = default;

private:
    SoundHandle::Instance* m_PendingSoundInstance = nullptr;
};
