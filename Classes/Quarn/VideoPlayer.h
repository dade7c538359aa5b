#pragma once
// A video file or stream played through the media framework: the asset loads asynchronously, then a
// player item and a player (one per VideoPlayer, kept across loads) report readiness, the end and
// errors to the delegate. It plays into a VideoPlayerView (a view showing the player's layer) or into
// a texture: decoded frames are read with an asset reader in step with the player's clock and turned
// into textures of the rendering API through the video texture cache (CMVideoSampling).
//
// Threads: main thread. The asset's load and the item's status arrive on the media framework's
// threads and are moved to the main queue (MainQueue.h); nothing happens before it runs.
#include "Classes/Quarn/CVTextureCache.h"
#include "Classes/UI/VideoPlayerDelegate.h"
#include "StandIns/AVFoundation/AVAssetReader.h"
#include "StandIns/AVFoundation/AVPlayer.h"
#include "StandIns/AVFoundation/AVPlayerViewController.h"
#include "StandIns/AVFoundation/CMTime.h"
#include "StandIns/AVFoundation/MediaHost.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <cstdint>
#include <memory>
#include <string>

// The texture path's state: the cache, the current cache texture and the pixel buffer it shows.
struct CMVideoSampling
{
    CVOpenGLESTextureCacheRef cvTextureCache;
    CVOpenGLESTextureRef cvTextureCacheTexture;
    CVPixelBufferRef cvImageBuffer;
};

// Clears the record, then makes its texture cache (CreateVideoTextureCache).
void CMVideoSampling_Initialize(CMVideoSampling* sampling);
// Releases the pixel buffer, the cache texture and the cache, in that order.
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// The buffer's texture handle (0 for none), its size in width and height. A BGRA buffer becomes a
// BGRA texture, a half-float depth one ("hdep") a one-channel texture; any other format prints
// "CMVideoSampling_SampleBuffer: unexpected pixel format '%s'\n" with its four characters.
uintptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const CVPixelBufferRef& buffer, size_t* width,
                                       size_t* height);
uintptr_t CMVideoSampling_SampleFromSampleBuffer(CMVideoSampling* sampling, const CMSampleBufferRef& sample,
                                                 size_t* width, size_t* height);
uintptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);

// A view whose layer is a player layer; it lets the player go when destroyed.
class VideoPlayerView : public UIView
{
public:
    using UIView::UIView;
    ~VideoPlayerView() override { m_Layer.SetPlayer(nullptr); }
    const std::shared_ptr<AVPlayer>& Player() const { return m_Layer.Player(); }
    void SetPlayer(std::shared_ptr<AVPlayer> player) { m_Layer.SetPlayer(std::move(player)); }
    AVPlayerLayer& Layer() { return m_Layer; }

private:
    AVPlayerLayer m_Layer;
};

class VideoPlayer : public VideoPlayerControl, public std::enable_shared_from_this<VideoPlayer>
{
public:
    // The delegate is not owned: its owner outlives the player or unloads it first.
    static std::shared_ptr<VideoPlayer> Create(VideoPlayerDelegate* delegate);
    ~VideoPlayer() override;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // False when no asset can be made for the URL; else starts loading "tracks" and "playable".
    bool LoadVideo(const std::shared_ptr<MediaURL>& url) override;
    // Each false while not ready (or, for the texture, when the reader cannot be prepared).
    bool PlayToView(VideoPlayerView* view);
    bool PlayToTexture();
    bool PlayVideoPlayer() override;
    bool IsPlaying() const override;
    void Pause();
    void Resume() override;
    void Rewind();
    // Whole seconds: the time is made with a timescale of 1.
    void SeekTo(float seconds);
    void SeekToTimestamp(CMTime time);
    // The texture of the frame for the player's current time, or 0.
    uintptr_t CurFrameTexture();
    bool SetAudioVolume(float volume);
    void UnloadPlayer() override;

    bool ReadyToPlay() const { return m_PlayerReady; }
    CGSize VideoSize() const override { return m_VideoSize; }
    CMTime Duration() const { return m_Duration; }
    // 0 while the duration is not valid.
    float DurationSeconds() const;
    const std::shared_ptr<AVPlayer>& Player() const override { return m_Player; }
    // Tests: the reader's output, null off the texture path.
    const std::shared_ptr<AVAssetReaderTrackOutput>& ReaderOutput() const { return m_VideoOut; }

    static bool CanPlayToTexture(const MediaURL* url);
    // VideoPlayerDelegate.h's CheckScalingModeAspectFill.
    static bool CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize)
    {
        return ::CheckScalingModeAspectFill(videoSize, screenSize);
    }

    // Process-wide: any player has seen the audio route change (never cleared).
    static bool HasAudioRouteChanged();

    struct Observation; // the key-value observation's side, by player number

private:
    explicit VideoPlayer(VideoPlayerDelegate* delegate);
    void PrepareAsset(const std::shared_ptr<AVURLAsset>& asset);
    void ObservedValue(const std::string& keyPath, const void* newValue);
    void SetReadyIfBoth();
    bool PlayWithPreparation(bool (VideoPlayer::*prepare)());
    bool PrepareReader();
    void ReportError(const VideoPlayerError& error, const char* category);
    void ReportErrorWithString(const char* text, const char* category);
    void DropItem();
    void CleanupPlayer();
    void CleanupAssetReader();
    void CleanupCVTextureCache();

    VideoPlayerDelegate* m_Delegate;
    uint64_t m_Number;
    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<AVPlayerItem> m_PlayerItem;
    std::shared_ptr<AVPlayer> m_Player;
    std::shared_ptr<AVAssetReader> m_Reader;
    std::shared_ptr<AVAssetReaderTrackOutput> m_VideoOut;
    CMSampleBufferRef m_CMSampleBuffer;
    CMVideoSampling m_VideoSampling;
    CMTime m_Duration = kCMTimeZero;
    CMTime m_CurTime = kCMTimeZero;
    CMTime m_CurFrameTimestamp = kCMTimeZero;
    CMTime m_LastFrameTimestamp = kCMTimeZero;
    CGSize m_VideoSize;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
    uint64_t m_EndObserver = 0;
    uint64_t m_RouteObserver = 0;
};
