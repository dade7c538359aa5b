// The media loader's audio side: taps for tracks routed into the engine, direct output with its
// volume and mute through the item's audio mix for the others, and the track queries.
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>
#include <cmath>

// State of one tap, made in TapInit and deleted in TapFinalize. ConfigureAudioOutput writes the
// track, the preparation queued by TapPrepare sizes the buffer and publishes the provider, and
// TapProcess then feeds each rendered block through both. The main and audio threads share it
// without a lock, so the order of writes matters.
struct AVFoundationMediaLoader::TapStorage
{
    // Borrowed from the tap's client info and set once in TapInit.
    PlayerPriv* owner = nullptr;
    // Holds maxFrames × channels floats once prepared: 4096 stereo frames need 8192.
    dynamic_array<float> interleave{kMemVideo};
    // Set right after creation, because the client info is the same for every tap of a loader and
    // can't carry an index.
    uint16_t track = 0;
    std::atomic<bool> stopped{false}; // written on the main thread, read by the audio thread
    // Null until the queued preparation has run. The tap holds its own reference, which
    // TapFinalize gives back.
    std::atomic<AudioSampleProvider*> provider{nullptr};
};

namespace AVFoundationVideoPlaybackAudio
{
// Folds both missing links of the chain into one nullptr, so callers need a single test. The
// result points into the owner's own list.
AudioTrackOutputs* OutputsOf(PlayerPriv* owner)
{
    return owner != nullptr && owner->owner != nullptr ? &owner->owner->GetAudioTrackOutputs() : nullptr;
}

// Times of different epochs compare by epoch first, so a duration outside epoch 0 could pass for
// positive whatever its value. 0/600 is refused, 1/600 passes.
bool IsValidNonEmptyRange(const CMTimeRange& range)
{
    return CMTimeIsValid(range.start) && CMTimeIsValid(range.duration) && range.duration.epoch == 0 &&
           CMTimeCompare(range.duration, kCMTimeZero) > 0;
}
} // namespace AVFoundationVideoPlaybackAudio

// Runs inside MTAudioProcessingTapCreate, which lets ConfigureAudioOutput reach the storage as
// soon as creation returns.
void AVFoundationMediaLoader::TapInit(MTAudioProcessingTapRef, void* clientInfo, void** storageOut)
{
    TapStorage* storage = QUARN_NEW(TapStorage, kMemVideo);
    storage->owner = static_cast<PlayerPriv*>(clientInfo);
    *storageOut = storage;
}

void AVFoundationMediaLoader::TapFinalize(MTAudioProcessingTapRef tap)
{
    TapStorage* storage = static_cast<TapStorage*>(MTAudioProcessingTapGetStorage(tap));
    if (storage == nullptr)
        return;
    // The exchange takes the pointer out before the storage goes, and the tap's reference is
    // dropped with it.
    AudioSampleProvider::Release(storage->provider.exchange(nullptr));
    QUARN_DELETE(storage, kMemVideo);
}

// Reads what it needs from the format at once and leaves the rest to the update queue. The tap
// counts as pending until that queued work has succeeded.
void AVFoundationMediaLoader::TapPrepare(MTAudioProcessingTapRef tap, CMItemCount maxFrames,
                                         const AudioStreamBasicDescription* format)
{
    TapStorage* storage = static_cast<TapStorage*>(MTAudioProcessingTapGetStorage(tap));
    if (storage == nullptr || storage->owner == nullptr || storage->owner->loader == nullptr || format == nullptr)
        return;
    AVFoundationMediaLoader* loader = storage->owner->loader;
    const uint16_t channels = static_cast<uint16_t>(format->mChannelsPerFrame);
    const uint32_t sampleRate = static_cast<uint32_t>(format->mSampleRate);
    loader->UpdateQueueAdd([loader, tap, maxFrames, channels, sampleRate] {
        // A loader closed since then released the tap: it is found among the loader's taps or not at all.
        bool held = false;
        for (const std::shared_ptr<MTAudioProcessingTap>& own : loader->m_AudioTaps)
            held = held || own.get() == tap;
        // Up to here the tap's address has only been compared. Its storage may be read only once
        // the loader is known to hold it still.
        if (!held)
            return;
        TapStorage* storage = static_cast<TapStorage*>(MTAudioProcessingTapGetStorage(tap));
        PlayerPriv* owner = storage->owner;
        AudioTrackOutputs* outputs = AVFoundationVideoPlaybackAudio::OutputsOf(owner);
        // Leaving here skips the decrement below, so the loader goes on counting this tap as
        // pending.
        if (outputs == nullptr ||
            !PrepareAudioTrackOutput(*outputs, storage->track, channels, sampleRate, owner->owner->GetSampleProviderState()))
            return;
        AudioSampleProvider* provider = storage->provider.exchange(nullptr);
        AudioSampleProvider::Acquire(GetAudioTrackSampleProviderId(*outputs, storage->track), &provider);
        storage->interleave.resize_initialized(static_cast<size_t>(maxFrames) * channels, 0.0f);
        // Published after the buffer is sized: the audio thread touches the buffer only with a provider.
        storage->provider.store(provider, std::memory_order_release);
        // Counted down before Play is called, so that Play already finds this tap done.
        --loader->m_PendingAudioTaps;
        // A play asked for while taps were pending is still just a request, and is repeated here.
        // With two taps the first to finish repeats it too, if the state hasn't changed.
        if (loader->m_PlayState.load() == static_cast<int32_t>(PlayState::kPlayRequested))
            owner->owner->Play();
    });
}

// Pulls the source audio, interleaves it if a provider is there, empties the player's buffers, and
// only then decides whether the block is queued, dropped or taken as the end of the track.
void AVFoundationMediaLoader::TapProcess(MTAudioProcessingTapRef tap, CMItemCount frames, uint32_t, AudioBufferList* buffers,
                                         CMItemCount* framesOut, uint32_t* flagsOut)
{
    TapStorage* storage = static_cast<TapStorage*>(MTAudioProcessingTapGetStorage(tap));
    CMTimeRange range;
    CMItemCount obtained = 0;
    if (storage == nullptr ||
        MTAudioProcessingTapGetSourceAudio(tap, frames, buffers, flagsOut, &range, &obtained) != noErr)
        return;
    if (framesOut != nullptr)
        *framesOut = obtained;
    // The samples come with one buffer per channel, so the buffer count serves as the channel
    // count.
    const uint32_t c = buffers->mNumberBuffers;
    // The frame limit below divides by this count.
    if (c == 0)
        return;
    // Pairs with the release store in TapPrepare: a thread that sees the provider also sees the
    // buffer at its full size.
    AudioSampleProvider* provider = storage->provider.load(std::memory_order_acquire);
    size_t n = 0;
    float* interleaved = storage->interleave.data();
    if (provider != nullptr)
    {
        // Limits the copy to what the buffer holds. With 8192 floats and two channels, a block of
        // 5000 frames is cut to 4096.
        n = std::min<size_t>(static_cast<size_t>(obtained), storage->interleave.size() / c);
        for (uint32_t i = 0; i < c; ++i)
        {
            // With two channels, frame 3 of channel 1 lands at index 3 × 2 + 1 = 7.
            const float* samples = static_cast<const float*>(buffers->mBuffers[i].mData);
            for (size_t j = 0; j < n; ++j)
                interleaved[j * c + i] = samples[j];
        }
    }
    for (uint32_t i = 0; i < c; ++i)
        buffers->mBuffers[i].mDataByteSize = 0; // the player itself plays nothing of this track
    AudioTrackOutputs* outputs = AVFoundationVideoPlaybackAudio::OutputsOf(storage->owner);
    // Tested after the buffers were emptied, so a stopped or disabled track stays silent in the
    // player as well.
    if (storage->stopped.load() || outputs == nullptr || !IsAudioTrackOutputEnabled(*outputs, storage->track))
        return;
    // Past the end of the track the source gives an empty range. The clearing takes the whole
    // output list, not just this track's entry.
    if (!AVFoundationVideoPlaybackAudio::IsValidNonEmptyRange(range))
    {
        ClearAudioTrackOutputs(*outputs);
        return;
    }
    // Blocks rendered before the preparation has run find no provider and are lost. The count
    // passed is in frames, not floats.
    if (provider != nullptr)
        provider->QueueSampleFrames(interleaved, static_cast<uint32_t>(n));
}

// Sorts each audio track into tapped, direct or disabled. It returns false when a tap can't be
// created: the item's mix is then left alone, while taps made earlier in the loop stay held and
// pending.
bool AVFoundationMediaLoader::ConfigureAudioOutput()
{
    std::vector<std::shared_ptr<AVAssetTrack>> tracks = m_Asset->TracksWithMediaType(AVMediaType::kAudio);
    if (tracks.empty())
        return true;
    // Indexed by track. Direct and disabled tracks keep a null entry, which the queries below rely
    // on.
    m_AudioTaps.resize(tracks.size());
    m_PendingAudioTaps = 0;
    std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> parameters;
    bool direct = false;
    PlayerPriv* owner = m_PlayerPriv.load();
    AudioTrackOutputs* outputs = AVFoundationVideoPlaybackAudio::OutputsOf(owner);
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const uint16_t track = static_cast<uint16_t>(i);
        // Without an owner there are no outputs, and every track ends up disabled.
        const bool enabled = tracks[i]->IsPlayable() && GetAudioFormat(track) != nullptr && outputs != nullptr &&
                             IsAudioTrackOutputEnabled(*outputs, track);
        // Matched by track ID, since the item's list also holds tracks of other kinds and its
        // indices differ from those of the audio tracks.
        for (const std::shared_ptr<AVPlayerItemTrack>& itemTrack : m_PlayerItem->Tracks())
            if (itemTrack->AssetTrack()->TrackID() == tracks[i]->TrackID())
                itemTrack->SetEnabled(enabled);
        if (enabled && HasAudioTrackTarget(*outputs, track))
        {
            MTAudioProcessingTapCallbacks callbacks;
            callbacks.version = kMTAudioProcessingTapCallbacksVersion_0;
            callbacks.clientInfo = owner;
            callbacks.init = &TapInit;
            callbacks.finalize = &TapFinalize;
            callbacks.prepare = &TapPrepare;
            callbacks.process = &TapProcess;
            std::shared_ptr<MTAudioProcessingTap> tap;
            if (MTAudioProcessingTapCreate(&callbacks, kMTAudioProcessingTapCreationFlag_PostEffects, &tap) != noErr ||
                tap == nullptr)
                return false;
            // Counted only after a successful creation: if the second of two taps fails, the count
            // stays at 1.
            ++m_PendingAudioTaps;
            // Written before the tap is attached to the mix, so that no audio callback runs with
            // the default index 0.
            static_cast<TapStorage*>(MTAudioProcessingTapGetStorage(tap.get()))->track = track;
            m_AudioTaps[i] = tap;
            std::shared_ptr<AVMutableAudioMixInputParameters> input = AVMutableAudioMixInputParameters::WithTrack(tracks[i].get());
            input->SetAudioTapProcessor(tap);
            parameters.push_back(input);
        }
        else if (enabled)
            direct = true;
    }
    // Covers all tracks, so a track number is a direct index, and grows only when too short, which
    // keeps volumes already set.
    if (direct && m_DirectAudioInfos.size() < tracks.size())
        m_DirectAudioInfos.resize_initialized(tracks.size(), DirectAudioInfo());
    // Direct tracks get no parameters here and play at the default volume until
    // InstallDirectAudioMix is called.
    m_PlayerItem->SetAudioMix(AVAudioMix::WithInputParameters(std::move(parameters)));
    return true;
}

void AVFoundationMediaLoader::StopOutput()
{
    {
        // The owner and the queued work go under one lock, so whoever holds it next finds both
        // gone. Preparations still waiting are dropped.
        SpinLock::AutoLock lock(m_UpdateQueueLock);
        m_PlayerPriv.store(nullptr);
        m_UpdateQueue.clear();
    }
    if (m_PlayerItem == nullptr)
        return;
    // Audio callbacks can still arrive after this. The flag makes TapProcess empty the player's
    // buffers without queuing anything.
    if (std::shared_ptr<AVAudioMix> mix = m_PlayerItem->AudioMix())
        for (const std::shared_ptr<AVMutableAudioMixInputParameters>& parameters : mix->InputParameters())
            if (TapStorage* storage = static_cast<TapStorage*>(MTAudioProcessingTapGetStorage(parameters->AudioTapProcessor().get())))
                storage->stopped.store(true);
}

core::string AVFoundationMediaLoader::GetAudioLanguageCode(uint16_t track) const
{
    if (m_Asset == nullptr)
        return core::string(kMemVideo);
    std::vector<std::shared_ptr<AVAssetTrack>> tracks = m_Asset->TracksWithMediaType(AVMediaType::kAudio);
    if (track >= tracks.size())
        return core::string(kMemVideo);
    return core::string(tracks[track]->LanguageCode().c_str(), kMemVideo);
}

// Adds a reference that the caller must release. Direct and disabled tracks, and taps not prepared
// yet, give nullptr.
AudioSampleProvider* AVFoundationMediaLoader::GetSampleProvider(uint16_t track) const
{
    if (track >= m_AudioTaps.size() || m_AudioTaps[track] == nullptr)
        return nullptr;
    TapStorage* storage = static_cast<TapStorage*>(MTAudioProcessingTapGetStorage(m_AudioTaps[track].get()));
    AudioSampleProvider* provider = storage != nullptr ? storage->provider.load() : nullptr;
    if (provider != nullptr)
        provider->AddReference();
    return provider;
}

// Looks at the track's first format description only. ConfigureAudioOutput takes nullptr as a
// reason to disable the track.
const AudioFormatListItem* AVFoundationMediaLoader::GetAudioFormat(uint16_t track) const
{
    if (m_Asset == nullptr)
        return nullptr;
    std::vector<std::shared_ptr<AVAssetTrack>> tracks = m_Asset->TracksWithMediaType(AVMediaType::kAudio);
    if (track >= tracks.size() || tracks[track]->FormatDescriptions().empty())
        return nullptr;
    return CMAudioFormatDescriptionGetRichestDecodableFormat(tracks[track]->FormatDescriptions()[0]);
}

// Needs both a tap from configuration time and an output that is enabled with a target now, so
// changing the output later changes the answer. An API-only output counts too.
bool AVFoundationMediaLoader::HasEnabledAudioSource(uint16_t track) const
{
    AudioTrackOutputs* outputs = AVFoundationVideoPlaybackAudio::OutputsOf(m_PlayerPriv.load());
    return track < m_AudioTaps.size() && m_AudioTaps[track] != nullptr && outputs != nullptr &&
           IsAudioTrackOutputEnabled(*outputs, track) && HasAudioTrackTarget(*outputs, track);
}

// A tapped track answers from its provider, any other from the file's format, so a disabled track
// still reports its channels.
uint16_t AVFoundationMediaLoader::GetAudioChannelCount(uint16_t track) const
{
    if (!IsReady())
        return 0;
    if (HasEnabledAudioSource(track))
    {
        AudioSampleProvider* provider = GetSampleProvider(track);
        const uint16_t channels = provider != nullptr ? provider->GetChannelCount() : 0;
        // Gives back the reference that GetSampleProvider added, after the value has been read.
        AudioSampleProvider::Release(provider);
        return channels;
    }
    const AudioFormatListItem* format = GetAudioFormat(track);
    return format != nullptr ? static_cast<uint16_t>(format->mASBD.mChannelsPerFrame) : 0;
}

// Chooses its source as GetAudioChannelCount does. The cast drops any fraction of the rate.
uint32_t AVFoundationMediaLoader::GetAudioSampleRate(uint16_t track) const
{
    if (!IsReady())
        return 0;
    if (HasEnabledAudioSource(track))
    {
        AudioSampleProvider* provider = GetSampleProvider(track);
        const uint32_t rate = provider != nullptr ? provider->GetSampleRate() : 0;
        AudioSampleProvider::Release(provider);
        return rate;
    }
    const AudioFormatListItem* format = GetAudioFormat(track);
    return format != nullptr ? static_cast<uint32_t>(format->mASBD.mSampleRate) : 0;
}

// The new mix holds this one track's parameters and takes the place of the item's previous mix as
// a whole.
void AVFoundationMediaLoader::InstallDirectAudioMix(uint16_t track, float volume)
{
    if (m_PlayerItem == nullptr)
        return;
    std::vector<std::shared_ptr<AVAssetTrack>> tracks = m_PlayerItem->Asset()->TracksWithMediaType(AVMediaType::kAudio);
    if (track >= tracks.size())
        return;
    std::shared_ptr<AVMutableAudioMixInputParameters> input = AVMutableAudioMixInputParameters::WithTrack(tracks[track].get());
    input->SetVolume(volume, kCMTimeZero);
    m_PlayerItem->SetAudioMix(AVAudioMix::WithInputParameters({input}));
}

// While muted, the volume is stored and the mix left alone: 0.8 set under mute is heard once
// SetDirectAudioMute(false) installs it.
void AVFoundationMediaLoader::SetDirectAudioVolume(float volume, uint16_t track)
{
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].volume == volume)
        return;
    m_DirectAudioInfos[track].volume = volume;
    if (m_DirectAudioInfos[track].mute != 0.0f)
        return;
    InstallDirectAudioMix(track, volume);
}

// Gives 0 for a track past the list, and so for every track while no direct one has been
// configured.
float AVFoundationMediaLoader::GetDirectAudioVolume(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() ? m_DirectAudioInfos[track].volume : 0.0f;
}

// The flag is kept as 0 or 1 in a float. Asking for the state already set installs no new mix.
void AVFoundationMediaLoader::SetDirectAudioMute(bool mute, uint16_t track)
{
    if (track >= m_DirectAudioInfos.size() || (m_DirectAudioInfos[track].mute != 0.0f) == mute)
        return;
    m_DirectAudioInfos[track].mute = mute ? 1.0f : 0.0f;
    InstallDirectAudioMix(track, mute ? 0.0f : m_DirectAudioInfos[track].volume);
}

bool AVFoundationMediaLoader::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() && m_DirectAudioInfos[track].mute != 0.0f;
}
