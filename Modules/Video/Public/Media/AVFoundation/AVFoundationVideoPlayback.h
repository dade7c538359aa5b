#pragma once
// The media loader of video playback over the platform media framework: it opens a URL, a path or
// a byte range of a file (the "quarnvideo" scheme), prepares a player, reports readiness, errors and
// the end through callbacks run on the main thread, plays, seeks, steps and loops, reaches any rate by
// scaling the clip by a power of two, hands out BGRA pixel buffers and routes audio tracks through
// taps or direct output. Main thread; framework callbacks are queued for UpdateQueueFlush, the
// resource-loading delegate runs on the high-priority global queue, taps on audio threads. Its owner
// (AVFoundationVideoPlayback, outside the engine) keeps the audio track outputs.
#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ThreadPrimitives/SpinLock.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/AVFoundation/AVAsset.h"
#include "StandIns/AVFoundation/AVPlayer.h"
#include "StandIns/Dispatch/Dispatch.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AVFoundationMediaLoader;
class VideoDataProvider;

// The owner's side the loader calls.
class AVFoundationVideoPlayback
{
public:
    virtual ~AVFoundationVideoPlayback() = default;
    // The sample providers' state flag: while true an empty provider delivers silence.
    virtual bool GetSampleProviderState() const = 0;
    // The owner's play operation (a tap prepared after play was asked for).
    virtual void Play() = 0;
    virtual AudioTrackOutputs& GetAudioTrackOutputs() = 0;
};

struct PixelBufferBlitter
{
    void* textureCache = nullptr;
    void* texture = nullptr;
};

struct PlayerPriv
{
    AVFoundationMediaLoader* loader = nullptr;
    AVFoundationVideoPlayback* owner = nullptr;
    bool ownerFlag = false;
    PixelBufferBlitter blitter;
};

// Serialises the reads of the data provider: a thread raising the count from above 0 waits on the
// semaphore, the releasing thread signals it while others wait.
class VideoCountingLock
{
public:
    void Lock();
    void Unlock();

private:
    std::atomic<int32_t> m_Count{0};
    DispatchSemaphore m_Semaphore;
};

class AVFoundationMediaLoader final : public AVAssetResourceLoaderDelegate, public AVKeyValueObserver
{
public:
    enum class PlayState : int32_t
    {
        kPlayRequested = 0,
        kPlaying = 1,
        kPaused = 2,
    };
    static constexpr int32_t kStatusNormal = 0;
    static constexpr int32_t kStatusError = 2;
    static constexpr int32_t kMaxTracksRetries = 4;
    static constexpr int32_t kTimeScaleBeforeReady = 1000000000;

    typedef void (*ErrorCallback)(void* target, const core::string& message);
    typedef void (*Callback)(void* target);
    typedef std::function<void()> Block;

    AVFoundationMediaLoader(PlayerPriv* playerPriv, bool hasSplitAlpha);
    ~AVFoundationMediaLoader() override;
    AVFoundationMediaLoader(const AVFoundationMediaLoader&) = delete;
    AVFoundationMediaLoader& operator=(const AVFoundationMediaLoader&) = delete;

    bool OpenWithURL(const core::string& url);
    bool OpenWithFile(const core::string& path, uint64_t offset, uint64_t size);
    bool Open(const std::shared_ptr<MediaURL>& url);
    void Close();

    bool IsReady() const;
    bool IsPlaying() const { return m_PlayState.load() != static_cast<int32_t>(PlayState::kPaused); }
    bool IsTerminated() const { return m_PlayerPriv.load() == nullptr; }
    void Play();
    void Pause();
    void Stop();
    void SeekTo(CMTime time, bool doCallbacks, Callback completion, void* completionTarget, CMTime toleranceBefore,
                CMTime toleranceAfter);
    void SeekTo(CMTime time);
    bool CanStep() const;
    void StepForward();
    void SetPlaybackRate(float rate);
    float GetPlaybackRate() const { return m_PlaybackRate; }
    void SetEffectivePlayerRate(float rate);
    double GetFrameRate() const;
    double GetDuration() const;
    int32_t GetTimeScale() const;
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    int32_t GetPixelFormat() const;
    bool HasSplitAlpha() const { return m_HasSplitAlpha; }
    CMTime GetCurrentTime() const;
    bool GetLoop() const { return m_Looping; }
    void SetLoop(bool loop);
    int32_t GetStatus() const { return m_Status; }
    void SetStatus(int32_t status) { m_Status = status; }
    void SetErrorCallback(ErrorCallback callback, void* target);
    void SetReadyCallback(Callback callback, void* target);
    void SetReachedEndCallback(Callback callback, void* target);
    // printf placeholders; the message goes to the error callback, at once on the main thread,
    // else at the next flush.
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void UpdateQueueAdd(Block block);
    void UpdateQueueFlush();
    // The frame for the asset time t, once per new frame; the caller owns the reference.
    CVPixelBufferRef CopyPixelBufferForItemTime(CMTime t);
    void StopOutput();
    void OutputMediaDataWillChange() {}

    // The audio side.
    bool ConfigureAudioOutput();
    uint16_t GetAudioTrackCount() const { return static_cast<uint16_t>(m_AudioTaps.size()); }
    core::string GetAudioLanguageCode(uint16_t track) const;
    // A new reference (release it), or null.
    AudioSampleProvider* GetSampleProvider(uint16_t track) const;
    const AudioFormatListItem* GetAudioFormat(uint16_t track) const;
    bool HasEnabledAudioSource(uint16_t track) const;
    uint16_t GetAudioChannelCount(uint16_t track) const;
    uint32_t GetAudioSampleRate(uint16_t track) const;
    void SetDirectAudioVolume(float volume, uint16_t track);
    float GetDirectAudioVolume(uint16_t track) const;
    void SetDirectAudioMute(bool mute, uint16_t track);
    bool GetDirectAudioMute(uint16_t track) const;

    // The resource-loading delegate ("quarnvideo" only).
    bool ShouldWaitForLoadingOfRequestedResource(AVAssetResourceLoader* loader,
                                                 AVAssetResourceLoadingRequest* request) override;
    void DidCancelLoadingRequest(AVAssetResourceLoader*, AVAssetResourceLoadingRequest*) override {}
    static bool SchemeSupported(const std::string& scheme);
    void ObserveValueForKeyPath(const std::string& keyPath, const void* object, const void* newValue,
                                void* context) override;

    // What the tests, as the owner, look at.
    const std::shared_ptr<AVURLAsset>& GetAsset() const { return m_Asset; }
    const std::shared_ptr<AVPlayerItem>& GetPlayerItem() const { return m_PlayerItem; }
    const std::shared_ptr<AVPlayer>& GetPlayer() const { return m_Player; }
    int32_t GetCompositionRateMultiplier() const { return m_CompositionRateMultiplier; }
    bool IsChangingCompositionRateMultiplier() const { return m_ChangingCompositionRateMultiplier; }
    uint64_t GetReadChunkSize() const { return m_ReadChunkSize.load(); }
    int32_t GetPendingAudioTaps() const { return m_PendingAudioTaps; }
    PlayState GetPlayState() const { return static_cast<PlayState>(m_PlayState.load()); }

private:
    struct Link;
    struct TapStorage;
    void Prepare(const std::shared_ptr<AVURLAsset>& asset, const std::vector<std::string>& keys);
    void OnItemStatus();
    void OnCurrentItem(bool hasItem);
    void ConfigureOutput();
    void PlayerReachedEnd();
    void PlayerItemFailedToPlayToEndTime(const std::string& error);
    void HandleStallNotification();
    void HandleAudioHardwareRouteChanged(AVAudioSessionRouteChangeReason reason);
    void RemoveObservers();
    void SetCompositionScale(int32_t multiplier);
    bool AssetIsRemote() const;
    std::string AssetURLString() const;
    void InstallDirectAudioMix(uint16_t track, float volume);
    static void TapInit(MTAudioProcessingTapRef tap, void* clientInfo, void** storageOut);
    static void TapFinalize(MTAudioProcessingTapRef tap);
    static void TapPrepare(MTAudioProcessingTapRef tap, CMItemCount maxFrames, const AudioStreamBasicDescription* format);
    static void TapProcess(MTAudioProcessingTapRef tap, CMItemCount frames, uint32_t flags, AudioBufferList* buffers,
                           CMItemCount* framesOut, uint32_t* flagsOut);

    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<AVPlayerItem> m_PlayerItem;
    std::shared_ptr<AVMutableComposition> m_Composition;
    int32_t m_CompositionRateMultiplier = 0;
    CMTime m_PendingSeekTime = kCMTimeInvalid;
    bool m_ChangingCompositionRateMultiplier = false;
    std::shared_ptr<AVPlayer> m_Player;
    std::shared_ptr<AVPlayerItemVideoOutput> m_VideoOutput;
    VideoDataProvider* m_DataProvider = nullptr; // video label; guarded by m_DataProviderLock
    VideoCountingLock m_DataProviderLock;
    std::vector<std::shared_ptr<MTAudioProcessingTap>> m_AudioTaps;
    struct DirectAudioInfo
    {
        float volume = 1.0f;
        float mute = 0.0f;
    };
    dynamic_array<DirectAudioInfo> m_DirectAudioInfos{kMemVideo};
    bool m_Initialized = false;
    bool m_PlayerReady = false;
    int32_t m_PendingAudioTaps = 0;
    bool m_PlayerItemReady = false;
    bool m_AssetTracksReady = false;
    std::atomic<uint64_t> m_ReadChunkSize{0};
    int32_t m_FailedLoadTracksAttempts = 0;
    std::atomic<int32_t> m_PlayState{static_cast<int32_t>(PlayState::kPaused)};
    double m_TrackWidth = 0, m_TrackHeight = 0;
    int32_t m_TimeScale = 0;
    double m_Duration = 0;
    float m_PlaybackRate = 1.0f;
    double m_FrameRate = 0;
    bool m_SourceHasAlpha = false;
    bool m_HasSplitAlpha;
    int32_t m_Status = kStatusNormal;
    double m_LastProducedPixelBufferTime;
    bool m_HaveReportedConnectivityError = false;
    ErrorCallback m_ErrorCallback = nullptr;
    Callback m_ReadyCallback = nullptr, m_ReachedEndCallback = nullptr, m_SeekCompletedCallback = nullptr;
    void* m_ErrorCallbackTarget = nullptr;
    void *m_ReadyCallbackTarget = nullptr, *m_ReachedEndCallbackTarget = nullptr, *m_SeekCompletedCallbackTarget = nullptr;
    bool m_Looping = false;
    std::vector<Block> m_UpdateQueue; // guarded by m_UpdateQueueLock
    alignas(64) SpinLock m_UpdateQueueLock;
    std::atomic<PlayerPriv*> m_PlayerPriv;
    std::shared_ptr<Link> m_Link;
    std::vector<uint64_t> m_NotificationTokens;
    bool m_ObservingItem = false, m_ObservingPlayer = false;
};
