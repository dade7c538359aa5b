#pragma once
// The media-framework stand-in's playback (AVFoundation's player item, its tracks and video output,
// the player; the pixel buffers are CVPixelBuffer.h's). An item's time runs on MediaHostClock at the
// player's rate in its composition's time; it turns ready once a player takes it (failed for an
// asset that did not load). Seeks land exactly and complete on the low-priority queue, a newer one
// completing the older unfinished; the end is noticed when the host clock advances; audio runs when
// the host renders it. Left out: every codec, network playback, buffering and stalls of its own
// (the host posts them), external playback, subtitles.
#include "StandIns/AVFoundation/AVAsset.h"
#include "StandIns/AVFoundation/AVAudioMix.h"
#include "StandIns/AVFoundation/CMTime.h"
#include "StandIns/AVFoundation/CVPixelBuffer.h"
#include "StandIns/AVFoundation/MediaHost.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class AVPlayerItem;

struct AVPixelBufferAttributes
{
    uint32_t pixelFormatType = 0;
    bool openGLESCompatibility = false;
    bool metalCompatibility = false;
    bool hasIOSurfaceProperties = false;
};

// Pulls the frame shown at an item time, once per frame.
class AVPlayerItemVideoOutput
{
public:
    // Null for any pixel format other than BGRA.
    static std::shared_ptr<AVPlayerItemVideoOutput> WithPixelBufferAttributes(const AVPixelBufferAttributes& attributes);
    const AVPixelBufferAttributes& Attributes() const { return m_Attributes; }
    bool HasNewPixelBufferForItemTime(CMTime itemTime);
    CVPixelBufferRef CopyPixelBufferForItemTime(CMTime itemTime, CMTime* displayTime);

private:
    friend class AVPlayerItem;
    int64_t FrameIndexAt(CMTime itemTime) const;
    AVPixelBufferAttributes m_Attributes;
    std::mutex m_Mutex;
    AVPlayerItem* m_Item = nullptr; // guarded by m_Mutex; set while added to an item
    int64_t m_LastIndex = -1;       // guarded by m_Mutex
};

class AVPlayerItemTrack
{
public:
    explicit AVPlayerItemTrack(std::shared_ptr<AVAssetTrack> track) : m_AssetTrack(std::move(track)) {}
    const std::shared_ptr<AVAssetTrack>& AssetTrack() const { return m_AssetTrack; }
    bool IsEnabled() const { return m_Enabled.load(); }
    void SetEnabled(bool enabled) { m_Enabled.store(enabled); }

private:
    std::shared_ptr<AVAssetTrack> m_AssetTrack;
    std::atomic<bool> m_Enabled{true};
};

enum class AVPlayerItemStatus
{
    kUnknown,
    kReadyToPlay,
    kFailed,
};

enum class AVAudioTimePitchAlgorithm
{
    kLowQualityZeroLatency,
    kTimeDomain,
    kSpectral,
    kVarispeed,
};

// What a track gave the player's own output in the last rendered block.
struct AVAudioTrackOutputRecord
{
    int32_t trackID = 0;
    uint32_t bytes = 0;
    float volume = 0;
};

class AVPlayerItem : public AVObservable, public std::enable_shared_from_this<AVPlayerItem>
{
public:
    static std::shared_ptr<AVPlayerItem> WithAsset(std::shared_ptr<AVURLAsset> asset);
    static std::shared_ptr<AVPlayerItem> WithComposition(std::shared_ptr<AVMutableComposition> composition);
    ~AVPlayerItem() override;

    const std::shared_ptr<AVURLAsset>& Asset() const { return m_Asset; }
    AVPlayerItemStatus Status() const { return m_Status.load(); }
    std::string ErrorDescription() const;
    const std::vector<std::shared_ptr<AVPlayerItemTrack>>& Tracks() const { return m_Tracks; }
    CMTime CurrentTime() const;
    CMTime Duration() const;
    void SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithm algorithm) { m_PitchAlgorithm.store(algorithm); }
    AVAudioTimePitchAlgorithm AudioTimePitchAlgorithm() const { return m_PitchAlgorithm.load(); }
    void AddOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output);
    void RemoveOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output);
    size_t GetOutputCount() const;
    void SetAudioMix(std::shared_ptr<AVAudioMix> mix);
    std::shared_ptr<AVAudioMix> AudioMix() const;
    bool CanStepForward() const;
    void StepByCount(int32_t count);
    // completion(finished) runs on the low-priority global queue.
    void SeekToTime(CMTime time, CMTime toleranceBefore, CMTime toleranceAfter, std::function<void(bool)> completion);

    // Host side.
    void PostPlaybackStalled();
    void PostFailedToPlayToEndTime(const std::string& errorDescription);
    // Runs one block of frames (at most kMaxRenderFrames, the largest a tap is told of) of every
    // enabled audio track: taps process theirs, the others are heard at their mix volume. Answers
    // what each track gave the player's own output.
    static constexpr uint32_t kMaxRenderFrames = 4096;
    std::vector<AVAudioTrackOutputRecord> RenderAudio(uint32_t frames);
    // Asset seconds per item second.
    double AssetSecondsPerSecond() const;

private:
    friend class AVPlayer;
    AVPlayerItem() = default;
    static std::shared_ptr<AVPlayerItem> Make(std::shared_ptr<AVURLAsset> asset,
                                              std::shared_ptr<AVMutableComposition> composition);
    const void* ValueForKeyPath(const std::string& keyPath) const override;
    void AttachToPlayer();
    void SetRate(float rate);
    double TimeSeconds() const; // under m_Mutex
    void CheckForEnd(class AVPlayer& player);

    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<AVMutableComposition> m_Composition;
    std::vector<std::shared_ptr<AVPlayerItemTrack>> m_Tracks;
    std::atomic<AVPlayerItemStatus> m_Status{AVPlayerItemStatus::kUnknown};
    std::atomic<AVAudioTimePitchAlgorithm> m_PitchAlgorithm{AVAudioTimePitchAlgorithm::kSpectral};
    std::atomic<bool> m_StatusQueued{false};
    mutable std::mutex m_Mutex;
    double m_AnchorTime = 0;   // guarded by m_Mutex: item seconds at m_AnchorClock
    double m_AnchorClock = 0;  // guarded by m_Mutex
    float m_Rate = 0;          // guarded by m_Mutex
    bool m_EndPosted = false;  // guarded by m_Mutex
    uint64_t m_SeekGeneration = 0;                  // guarded by m_Mutex
    std::vector<uint64_t> m_AudioCursors;           // guarded by m_Mutex: per audio track, in frames
    std::shared_ptr<AVAudioMix> m_AudioMix;         // guarded by m_Mutex
    std::vector<std::shared_ptr<AVPlayerItemVideoOutput>> m_Outputs; // guarded by m_Mutex
};

enum class AVPlayerActionAtItemEnd
{
    kAdvance,
    kPause,
    kNone,
};

class AVPlayer : public AVObservable, public std::enable_shared_from_this<AVPlayer>
{
public:
    static std::shared_ptr<AVPlayer> WithPlayerItem(std::shared_ptr<AVPlayerItem> item);
    ~AVPlayer() override;
    std::shared_ptr<AVPlayerItem> CurrentItem() const;
    // Posts "currentItem" to its observers on this thread.
    void ReplaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item);
    float Rate() const { return m_Rate.load(); }
    void SetRate(float rate);
    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    CMTime CurrentTime() const;
    void SetActionAtItemEnd(AVPlayerActionAtItemEnd action) { m_ActionAtEnd.store(action); }
    AVPlayerActionAtItemEnd ActionAtItemEnd() const { return m_ActionAtEnd.load(); }

    // Every live player notices an item at its end (MediaHostClock::Advance calls it).
    static void CheckAllForItemEnd();
    static uint64_t GetLiveCount();

private:
    AVPlayer() = default;
    const void* ValueForKeyPath(const std::string& keyPath) const override;

    mutable std::mutex m_Mutex;
    std::shared_ptr<AVPlayerItem> m_Item; // guarded by m_Mutex
    std::atomic<float> m_Rate{0.0f};
    std::atomic<AVPlayerActionAtItemEnd> m_ActionAtEnd{AVPlayerActionAtItemEnd::kPause};
};
