/*
 * Turns a clip's serialized settings into a kit sound and manages that sound's life. SampleClip
 * owns the sound handle and loads, unloads and plays through the sound manager; AudioClip adds the
 * stored fields and derives the kit mode and handle flags from them. A preloaded clip takes two
 * steps: PrepareSoundAfterRead creates a pending instance, then AwakeFromLoad hands it to the
 * manager and receives the handle. Other clips stay without a sound until LoadAudioData or the
 * first CreateChannel. With audio disabled or no audio manager, loading and unloading do nothing.
 */
#include "Modules/Audio/Public/AudioClip.h"

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Transfer/StreamedResourceTransfer.h"
#include "Runtime/Logging/LogAssert.h"

#include <utility>

namespace AudioClipCpp
{
constexpr const char* kSourceFile = "./Modules/Audio/Public/AudioClip";
// Compression formats that take the kit's hardware voices.
constexpr bool UsesHardwareVoices(int32_t format)
{
    return format == 4 || format == 5 || format == 8;
}
constexpr uint32_t kHardwareBase = 0x32; // loop, 3D, hardware voices
constexpr uint32_t kSoftwareBase = 0x52; // loop, 3D, software voices
constexpr uint32_t kTrackerMode = 0x4000;
// Streams shorter than this load compressed in memory.
constexpr float kShortestStream = 0.5f;
// From this channel count on, CalculateFMODMode applies its multichannel load-type rule and skips
// the short-stream one.
constexpr int32_t kMultichannelCount = 3;
// The loader ran the post-read hook for this load.
constexpr int32_t kAwakeModeAfterRead = 0x2;

// A missing manager counts as disabled, so callers need just this one test before they touch the
// kit.
bool AudioEnabled()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr && !manager->GetDisableAudio();
}

// The kit takes a 64-bit clock as two 32-bit halves: 0x100000002 splits into high 1 and low 2.
uint32_t Quarn_HiWord(uint64_t value)
{
    return static_cast<uint32_t>(value >> 32);
}
uint32_t Quarn_LoWord(uint64_t value)
{
    return static_cast<uint32_t>(value);
}
} // namespace AudioClipCpp

// ---- SampleClip ----

QUARN_IMPLEMENT_OBJECT(SampleClip, 271, "", TypeFlags::None)

SampleClip::SampleClip(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_WeakData = WeakPtr<SampleClip>::CreateSharedData(this, kMemAudio);
}

SampleClip::~SampleClip()
{
    WeakPtr<SampleClip>::TargetDestroyed(m_WeakData);
}

template <class TransferFunction> void SampleClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(SampleClip)

void SampleClip::PreDestroyCleanup()
{
    // Unlinked first, so the list of modified clips can't lead to a clip that is being destroyed.
    m_ModifiedClipsNode.RemoveFromList();
    WeakPtr<SampleClip>::TargetDestroyed(m_WeakData);
    Super::PreDestroyCleanup();
}

void SampleClip::LoadSound()
{
    SoundManager* manager = GetSoundManager();
    // On any of these the handle stays as it was, so callers must be ready for a null one
    // afterwards.
    if (!AudioClipCpp::AudioEnabled() || manager == nullptr || m_Resource.m_Source.empty())
        return;
    // Mode and flags are computed anew for each load, so a changed field takes effect at the next
    // one.
    m_Sound = manager->GetHandle(m_Resource, m_SubsoundIndex, CalculateFMODMode(), CalculateHandleFlags(), this, false);
}

void SampleClip::UnloadSound()
{
    if (!AudioClipCpp::AudioEnabled())
        return;
    // The clip's own reference goes before the manager is asked to unload the clip.
    m_Sound.Release();
    if (SoundManager* manager = GetSoundManager(); manager != nullptr && !m_Resource.m_Source.empty())
        manager->UnloadClip(*this);
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startTime)
{
    using namespace AudioClipCpp;
    if (!AudioEnabled())
        return SoundChannel();
    // Loads on demand, which is how a clip that doesn't preload gets its sound when first played.
    if (m_Sound.IsNull())
        LoadSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    // startTime is an absolute DSP clock value; 0 means no scheduled start, and the channel gets
    // no delay. A null channel is returned as it is.
    if (startTime != 0 && !channel.IsNull())
        QUARN_AUDIO_KIT_CHECK(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Quarn_HiWord(startTime), Quarn_LoWord(startTime)),
                              kSourceFile, 140);
    return channel;
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    if (!AudioClipCpp::AudioEnabled())
        return SoundHandle::kLoadStateNone;
    SoundHandle::Instance* instance = m_Sound.GetInstance();
    return instance != nullptr ? instance->GetLoadState() : SoundHandle::kLoadStateNone;
}

void SampleClip::RestoreAfterPlayMode()
{
    // Unlinked before the reload, and also for clips that have no file to be reloaded from.
    m_ModifiedClipsNode.RemoveFromList();
    if (IsPersistent())
        GetPersistentManager().ReloadFromDisk(*this);
}

// Lets go of the sound only if the clip still holds this very one; a sound loaded since is kept.
void SampleClip::ReleaseSoundIfSame(const SoundHandle& handle)
{
    if (m_Sound.IsSame(handle))
        m_Sound.Release();
}

// ---- AudioClip ----

QUARN_IMPLEMENT_OBJECT(AudioClip, 83, "", TypeFlags::None)

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode) : SampleClip(label, mode) {}

template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remapping pass deals with object references alone, and none of these fields is one. For
    // the other passes the order and the Align calls define the stored layout, so moving a line
    // changes what existing data is read as.
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_LoadType, "m_LoadType");
        transfer.Transfer(m_Channels, "m_Channels");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
        transfer.Transfer(m_Ambisonic, "m_Ambisonic");
        transfer.Align();
        transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
        transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
        transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
        transfer.Transfer(m_Legacy3D, "m_Legacy3D");
        transfer.Align();
        transfer.Transfer(m_Resource, "m_Resource");
        transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
        transfer.Align();
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AudioClip)

void AudioClip::PreDestroyCleanup()
{
    // A prepared sound never woken is registered first, so the manager destroys it once the kit
    // and the file reader are done with it.
    if (SoundManager* manager = GetSoundManager(); manager != nullptr && m_PendingSoundInstance != nullptr)
        m_Sound = manager->IntegrateFMODSound(std::exchange(m_PendingSoundInstance, nullptr), m_Resource,
                                              CalculateHandleFlags(), m_SubsoundIndex, SoundHandle::kLoadStateLoadingFSB);
    // Must come before the base cleanup, while the clip is still linked and its weak pointers
    // still resolve.
    UnloadSound();
    Super::PreDestroyCleanup();
}

uint32_t AudioClip::CalculateFMODMode() const
{
    using namespace AudioClipCpp;
    // Format 4 starts from 0x32 and format 1 from 0x52; a tracker clip of format 1 then becomes
    // 0x4052 before its load type is added.
    uint32_t mode = UsesHardwareVoices(m_CompressionFormat) ? kHardwareBase : kSoftwareBase;
    if (m_IsTrackerFormat)
    {
        mode |= kTrackerMode;
        if (m_LoadInBackground)
            LogWithMode(kModeError,
                        "At present background loading of tracked music files is not supported and will therefore block "
                        "the system. Consider changing the load type of the AudioClip such that it is loaded when the "
                        "scene is initialized.",
                        kSourceFile, 60, GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= SoundMode::kNonBlocking;
    // The load type is adjusted in a local copy, so the serialized setting stays as authored. With
    // 6 channels, a compressed-in-memory clip whose format isn't 0 is streamed instead. With 2
    // channels, a 0.3 second stream is loaded compressed in memory, while one of exactly 0.5
    // seconds remains a stream.
    int32_t loadType = m_LoadType;
    if (m_Channels >= kMultichannelCount)
    {
        if (loadType == kCompressedInMemory && m_CompressionFormat != 0)
            loadType = kStreaming;
    }
    else if (loadType == kStreaming && m_Length < kShortestStream)
        loadType = kCompressedInMemory;
    if (loadType == kStreaming)
        mode |= SoundMode::kStream;
    else if (loadType == kCompressedInMemory)
        mode |= SoundMode::kCompressed;
    else if (loadType == kDecompressOnLoad)
        mode |= SoundMode::kDecodedSample;
    return mode;
}

uint32_t AudioClip::CalculateHandleFlags() const
{
    // Tests the computed mode, not m_LoadType, so a short stream that was turned into an in-memory
    // load isn't flagged and a multichannel clip turned into a stream is. Tracker clips kept
    // compressed in memory count as streamed too.
    const bool streamed = (CalculateFMODMode() & SoundMode::kStream) != 0 ||
                          (m_IsTrackerFormat && m_LoadType == kCompressedInMemory);
    return streamed ? SoundHandle::kSoundFlagStreamed : 0;
}

bool AudioClip::LoadAudioData()
{
    if (!AudioClipCpp::AudioEnabled())
        return true;
    LoadSound();
    // Loading a clip that isn't set to preload departs from its stored setting, so it is
    // registered as modified; UnloadAudioData does the same for the opposite case.
    if (!m_PreloadAudioData)
        if (SoundManager* manager = GetSoundManager())
            manager->RegisterModifiedClip(*this);
    return true;
}

bool AudioClip::UnloadAudioData()
{
    if (!AudioClipCpp::AudioEnabled())
        return true;
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return true;
    const SoundHandle::LoadState state = m_Sound->GetLoadState();
    if (!m_Sound.IsNull() && state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        LogWithMode(kModeWarning,
                    "Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some "
                    "scripts may be doing too many dynamic load/unload operations which will negatively affect "
                    "performance.",
                    AudioClipCpp::kSourceFile, 176, GetInstanceID());
    // Also reached after the warning: an unfinished load is reported but doesn't stop the unload.
    manager->UnloadClip(*this);
    if (m_PreloadAudioData)
        manager->RegisterModifiedClip(*this);
    return true;
}

void AudioClip::PrepareLoadedData()
{
    Super::PrepareLoadedData();
    PrepareSoundAfterRead();
}

void AudioClip::PrepareSoundAfterRead()
{
    // Streams and clips without preload are not prepared here, and an empty source has nothing to
    // read.
    if (!AudioClipCpp::AudioEnabled() || !m_PreloadAudioData || m_LoadType == kStreaming || m_Resource.m_Source.empty())
        return;
    SoundHandle::Instance* instance = nullptr;
    CreateSoundInstance(&instance, m_Resource.m_Source.c_str(), CalculateFMODMode(), this, static_cast<uint32_t>(m_Resource.m_Size),
                        static_cast<int32_t>(static_cast<uint32_t>(m_Resource.m_Offset)));
    // Held outside m_Sound because the manager doesn't know it yet; AwakeFromLoad or
    // PreDestroyCleanup passes it on.
    m_PendingSoundInstance = instance;
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    using namespace AudioClipCpp;
    Super::AwakeFromLoad(mode);
    SoundManager* manager = GetSoundManager();
    if (!AudioEnabled() || manager == nullptr)
        return;
    if ((static_cast<int32_t>(mode) & kAwakeModeAfterRead) != 0)
    {
        // The exchange empties the pending pointer, so PreDestroyCleanup can't hand the same
        // instance over a second time.
        if (m_PendingSoundInstance != nullptr)
            m_Sound = manager->IntegrateFMODSound(std::exchange(m_PendingSoundInstance, nullptr), m_Resource,
                                                  CalculateHandleFlags(), m_SubsoundIndex, SoundHandle::kLoadStateLoadingFSB);
        // Returns even with nothing pending, so a clip that wasn't prepared is not loaded by the
        // wake-up itself.
        return;
    }
    if (m_PreloadAudioData && m_LoadType != kStreaming)
    {
        // Without the after-read bit no instance was prepared for this wake-up, so the old sound
        // is dropped and a new one requested from the current fields. This is also how clips can
        // get their sounds back after a kit restart.
        UnloadSound();
        LoadSound();
    }
}
