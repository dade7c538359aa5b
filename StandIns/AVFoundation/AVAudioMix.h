#pragma once
// The media-framework stand-in's audio mix (AVFoundation's audio mix with per-track input
// parameters) and audio processing taps (MediaToolbox's MTAudioProcessingTap): a tap is reference
// counted, prepared before its first block, and finalised when its last reference goes. The player
// item runs the taps when the host renders its audio (AVPlayerItem::RenderAudio). Left out: volume
// ramps, the unprepare call's caller (no format change happens), pre-effects taps' difference.
#include "StandIns/AVFoundation/AVAsset.h"
#include "StandIns/AVFoundation/CMTime.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

typedef int32_t OSStatus;
typedef int64_t CMItemCount;
constexpr OSStatus noErr = 0;
constexpr OSStatus kMTAudioProcessingTapError = -12780;

struct AudioBuffer
{
    uint32_t mNumberChannels = 0;
    uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};

struct AudioBufferList
{
    static constexpr uint32_t kMaxBuffers = 8;
    uint32_t mNumberBuffers = 0;
    AudioBuffer mBuffers[kMaxBuffers];
};

class MTAudioProcessingTap;
typedef MTAudioProcessingTap* MTAudioProcessingTapRef;

constexpr uint32_t kMTAudioProcessingTapCallbacksVersion_0 = 0;
constexpr uint32_t kMTAudioProcessingTapCreationFlag_PreEffects = 1u << 0;
constexpr uint32_t kMTAudioProcessingTapCreationFlag_PostEffects = 1u << 1;

struct MTAudioProcessingTapCallbacks
{
    uint32_t version = kMTAudioProcessingTapCallbacksVersion_0;
    void* clientInfo = nullptr;
    void (*init)(MTAudioProcessingTapRef tap, void* clientInfo, void** tapStorageOut) = nullptr;
    void (*finalize)(MTAudioProcessingTapRef tap) = nullptr;
    void (*prepare)(MTAudioProcessingTapRef tap, CMItemCount maxFrames,
                    const AudioStreamBasicDescription* processingFormat) = nullptr;
    void (*unprepare)(MTAudioProcessingTapRef tap) = nullptr;
    void (*process)(MTAudioProcessingTapRef tap, CMItemCount numberFrames, uint32_t flags,
                    AudioBufferList* bufferListInOut, CMItemCount* numberFramesOut, uint32_t* flagsOut) = nullptr;
};

// The source of a tap's audio while the item runs it: the track's samples from a frame on.
struct MTAudioProcessingTapSource
{
    const float* interleaved = nullptr; // frames × channels
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint64_t frames = 0;
    uint64_t cursor = 0;
};

class MTAudioProcessingTap
{
public:
    ~MTAudioProcessingTap();
    void* Storage() const { return m_Storage; }
    const MTAudioProcessingTapCallbacks& Callbacks() const { return m_Callbacks; }
    bool IsPrepared() const { return m_Prepared; }
    // Player item side: prepares once for blocks of up to maxFrames, then processes one block of
    // frames whose source is given.
    void Run(CMItemCount maxFrames, CMItemCount frames, const AudioStreamBasicDescription& format,
             AudioBufferList& buffers, MTAudioProcessingTapSource& source);
    MTAudioProcessingTapSource* CurrentSource() const { return m_Source; }

    // Host side: taps alive now; after `after` more creations succeed, the next count fail.
    static int64_t GetLiveCount();
    static void FailCreations(int32_t after, int32_t count);

private:
    friend OSStatus MTAudioProcessingTapCreate(const MTAudioProcessingTapCallbacks* callbacks, uint32_t flags,
                                               std::shared_ptr<MTAudioProcessingTap>* tapOut);
    MTAudioProcessingTap() = default;
    MTAudioProcessingTapCallbacks m_Callbacks;
    void* m_Storage = nullptr;
    bool m_Prepared = false;
    MTAudioProcessingTapSource* m_Source = nullptr; // only during Run
};

OSStatus MTAudioProcessingTapCreate(const MTAudioProcessingTapCallbacks* callbacks, uint32_t flags,
                                    std::shared_ptr<MTAudioProcessingTap>* tapOut);
void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef tap);
// Inside the process callback: the block's source audio into the buffer list (one buffer per
// channel, non-interleaved floats), the frames obtained and their time range (empty at the end).
OSStatus MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef tap, CMItemCount numberFrames,
                                            AudioBufferList* bufferListInOut, uint32_t* flagsOut,
                                            CMTimeRange* timeRangeOut, CMItemCount* numberFramesOut);

class AVMutableAudioMixInputParameters
{
public:
    static std::shared_ptr<AVMutableAudioMixInputParameters> WithTrack(const AVAssetTrack* track);
    int32_t TrackID() const { return m_TrackID; }
    void SetVolume(float volume, CMTime atTime);
    // The volume set for the latest time at or before the given one; 1 without one.
    float VolumeAt(CMTime time) const;
    void SetAudioTapProcessor(std::shared_ptr<MTAudioProcessingTap> tap) { m_Tap = std::move(tap); }
    const std::shared_ptr<MTAudioProcessingTap>& AudioTapProcessor() const { return m_Tap; }

private:
    int32_t m_TrackID = 0;
    std::vector<std::pair<double, float>> m_Volumes;
    std::shared_ptr<MTAudioProcessingTap> m_Tap;
};

class AVAudioMix
{
public:
    static std::shared_ptr<AVAudioMix> WithInputParameters(
        std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> parameters);
    const std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>>& InputParameters() const
    {
        return m_Parameters;
    }
    const AVMutableAudioMixInputParameters* ParametersForTrack(int32_t trackID) const;

private:
    std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> m_Parameters;
};
