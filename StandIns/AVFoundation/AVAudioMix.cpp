/*
 * Creates audio taps, runs them block by block, and stores the volumes and taps of a mix per
 * track. Creation copies the callbacks and lets init set the storage; the first Run prepares the
 * tap, and each Run lends it a source for the length of the process callback. Inside that callback
 * MTAudioProcessingTapGetSourceAudio copies samples out and moves the source's cursor, which is
 * how the caller of Run learns how far the tap read. The live count and the planned creation
 * failures are shared by all taps.
 */
#include "StandIns/AVFoundation/AVAudioMix.h"

#include <algorithm>
#include <mutex>

namespace AVAudioMixState
{
std::atomic<int64_t> s_LiveTaps{0};
std::mutex s_FailMutex;
int32_t s_SucceedFirst = 0; // guarded by s_FailMutex
int32_t s_FailCount = 0;    // guarded by s_FailMutex

// Uses up the planned successes before the failures: after FailCreations(2, 1) two creations
// succeed, the third fails and the fourth succeeds again.
bool NextCreationFails()
{
    std::lock_guard<std::mutex> lock(s_FailMutex);
    if (s_SucceedFirst > 0)
    {
        --s_SucceedFirst;
        return false;
    }
    if (s_FailCount > 0)
    {
        --s_FailCount;
        return true;
    }
    return false;
}
} // namespace AVAudioMixState

MTAudioProcessingTap::~MTAudioProcessingTap()
{
    // Finalize runs while the tap is still counted and its storage pointer can still be read.
    if (m_Callbacks.finalize != nullptr)
        m_Callbacks.finalize(this);
    AVAudioMixState::s_LiveTaps.fetch_sub(1);
}

int64_t MTAudioProcessingTap::GetLiveCount()
{
    return AVAudioMixState::s_LiveTaps.load();
}

void MTAudioProcessingTap::FailCreations(int32_t after, int32_t count)
{
    std::lock_guard<std::mutex> lock(AVAudioMixState::s_FailMutex);
    // A new plan replaces the old one, and a count of 0 also drops the successes still waiting.
    AVAudioMixState::s_SucceedFirst = count > 0 ? after : 0;
    AVAudioMixState::s_FailCount = count;
}

void MTAudioProcessingTap::Run(CMItemCount maxFrames, CMItemCount frames, const AudioStreamBasicDescription& format,
                               AudioBufferList& buffers, MTAudioProcessingTapSource& source)
{
    if (!m_Prepared)
    {
        // Set even without a prepare callback. The tap is not prepared again, so the first block's
        // maxFrames and format hold for its whole life.
        m_Prepared = true;
        if (m_Callbacks.prepare != nullptr)
            m_Callbacks.prepare(this, maxFrames, &format);
    }
    if (m_Callbacks.process == nullptr)
        return;
    m_Source = &source;
    // What the callback reports through these two is dropped; the buffers' byte sizes and the
    // source's cursor carry the result.
    CMItemCount framesOut = 0;
    uint32_t flagsOut = 0;
    m_Callbacks.process(this, frames, 0, &buffers, &framesOut, &flagsOut);
    // Source audio can be fetched only during the callback; afterwards the pointer would outlive
    // the caller's source.
    m_Source = nullptr;
}

OSStatus MTAudioProcessingTapCreate(const MTAudioProcessingTapCallbacks* callbacks, uint32_t flags,
                                    std::shared_ptr<MTAudioProcessingTap>* tapOut)
{
    // Bad arguments leave tapOut untouched, while a planned failure below empties it.
    if (callbacks == nullptr || tapOut == nullptr || callbacks->version != kMTAudioProcessingTapCallbacksVersion_0 ||
        (flags & (kMTAudioProcessingTapCreationFlag_PreEffects | kMTAudioProcessingTapCreationFlag_PostEffects)) == 0)
        return kMTAudioProcessingTapError;
    if (AVAudioMixState::NextCreationFails())
    {
        tapOut->reset();
        return kMTAudioProcessingTapError;
    }
    std::shared_ptr<MTAudioProcessingTap> tap(new MTAudioProcessingTap());
    // Counted right after construction, because the destructor subtracts one however the tap ends.
    AVAudioMixState::s_LiveTaps.fetch_add(1);
    tap->m_Callbacks = *callbacks;
    if (callbacks->init != nullptr)
        callbacks->init(tap.get(), callbacks->clientInfo, &tap->m_Storage);
    *tapOut = std::move(tap);
    return noErr;
}

void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef tap)
{
    return tap == nullptr ? nullptr : tap->Storage();
}

OSStatus MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef tap, CMItemCount numberFrames,
                                            AudioBufferList* bufferListInOut, uint32_t* flagsOut,
                                            CMTimeRange* timeRangeOut, CMItemCount* numberFramesOut)
{
    MTAudioProcessingTapSource* source = tap == nullptr ? nullptr : tap->CurrentSource();
    if (source == nullptr || bufferListInOut == nullptr || numberFrames < 0)
        return kMTAudioProcessingTapError;
    // A cursor at or past the end gives 0 instead of wrapping around in unsigned arithmetic.
    const uint64_t left = source->cursor < source->frames ? source->frames - source->cursor : 0;
    uint64_t frames = std::min<uint64_t>(left, static_cast<uint64_t>(numberFrames));
    // The smallest buffer limits the block: with 1000 frames left, 512 asked for and 1024 bytes of
    // room, 256 frames are copied.
    for (uint32_t b = 0; b < bufferListInOut->mNumberBuffers; ++b)
        frames = std::min<uint64_t>(frames, bufferListInOut->mBuffers[b].mDataByteSize / sizeof(float));
    for (uint32_t b = 0; b < bufferListInOut->mNumberBuffers && b < source->channels; ++b)
    {
        float* out = static_cast<float*>(bufferListInOut->mBuffers[b].mData);
        // Picks one channel out of the interleaved samples: in stereo, with the cursor at 10,
        // frame 2 of channel 1 is sample (10 + 2) * 2 + 1 = 25.
        for (uint64_t j = 0; j < frames; ++j)
            out[j] = source->interleaved[(source->cursor + j) * source->channels + b];
        bufferListInOut->mBuffers[b].mDataByteSize = static_cast<uint32_t>(frames * sizeof(float));
    }
    // Must come before the cursor moves, since the range starts at the first frame copied.
    if (timeRangeOut != nullptr)
        *timeRangeOut = CMTimeRangeMake(CMTimeMake(static_cast<int64_t>(source->cursor), static_cast<int32_t>(source->sampleRate)),
                                        CMTimeMake(static_cast<int64_t>(frames), static_cast<int32_t>(source->sampleRate)));
    if (numberFramesOut != nullptr)
        *numberFramesOut = static_cast<CMItemCount>(frames);
    if (flagsOut != nullptr)
        *flagsOut = 0;
    // A second call in the same block continues from here.
    source->cursor += frames;
    return noErr;
}

std::shared_ptr<AVMutableAudioMixInputParameters> AVMutableAudioMixInputParameters::WithTrack(const AVAssetTrack* track)
{
    auto parameters = std::make_shared<AVMutableAudioMixInputParameters>();
    parameters->m_TrackID = track == nullptr ? 0 : track->TrackID();
    return parameters;
}

void AVMutableAudioMixInputParameters::SetVolume(float volume, CMTime atTime)
{
    const double seconds = CMTimeIsNumeric(atTime) ? CMTimeGetSeconds(atTime) : 0.0;
    // Replacing an equal time keeps the times unique, so the sort below orders by time alone.
    for (std::pair<double, float>& entry : m_Volumes)
        if (entry.first == seconds)
        {
            entry.second = volume;
            return;
        }
    m_Volumes.emplace_back(seconds, volume);
    std::sort(m_Volumes.begin(), m_Volumes.end());
}

float AVMutableAudioMixInputParameters::VolumeAt(CMTime time) const
{
    const double seconds = CMTimeIsNumeric(time) ? CMTimeGetSeconds(time) : 0.0;
    float volume = 1.0f;
    // Relies on the ascending order, where the last match is the latest. With 1.0 set at 0 s and
    // 0.2 at 5 s, 4.9 s gives 1.0 and 5 s gives 0.2.
    for (const std::pair<double, float>& entry : m_Volumes)
        if (entry.first <= seconds)
            volume = entry.second;
    return volume;
}

std::shared_ptr<AVAudioMix> AVAudioMix::WithInputParameters(
    std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> parameters)
{
    auto mix = std::make_shared<AVAudioMix>();
    mix->m_Parameters = std::move(parameters);
    return mix;
}

const AVMutableAudioMixInputParameters* AVAudioMix::ParametersForTrack(int32_t trackID) const
{
    // The first match wins when a track is listed twice. The pointer is borrowed, so the caller
    // must keep the mix alive while using it.
    for (const std::shared_ptr<AVMutableAudioMixInputParameters>& parameters : m_Parameters)
        if (parameters->TrackID() == trackID)
            return parameters.get();
    return nullptr;
}
