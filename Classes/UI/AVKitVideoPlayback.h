#pragma once
// A movie shown full screen over the game: the player view controller is presented over the top-most
// controller and a VideoPlayer loads and plays the movie. The engine is paused from the start until
// the movie ends, fails, is dismissed or, with cancel-on-touch, a touch begins on it; then the playback
// tears itself down and resumes the engine. While a playback is current, the main view's touches go to
// the movie (its cancel recogniser, or the playback controls), not to the game.
//
// Threads: main thread.
#include "Classes/UI/VideoPlayerDelegate.h"
#include "StandIns/AVFoundation/AVPlayerViewController.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What the playback needs of the shell above it (the application controller installs it; tests
// install their own): the engine's pause, the root controller and view, and the video player.
struct VideoPlaybackShell
{
    std::function<std::shared_ptr<VideoPlayerControl>(VideoPlayerDelegate* delegate)> createVideoPlayer;
    std::function<void(bool paused)> pause;
    std::function<bool()> isPaused;
    std::function<UIViewController*()> rootViewController;
    std::function<UIView*()> rootView;
};
void SetVideoPlaybackShell(const VideoPlaybackShell& shell);

// Ends as soon as a touch begins.
class UICancelGestureRecognizer : public UIGestureRecognizer
{
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    void TouchesBegan(uint32_t count) override;
};

// The presented controller: the platform's player view controller with the two answers the playback
// gives it for the whole process (the root controller's orientations; the status bar hidden exactly
// when the current playback shows no controls).
class AVKitPlayerViewController : public UIViewController
{
public:
    AVKitPlayerViewController();
    ~AVKitPlayerViewController() override;
    AVPlayerViewController& Player() { return m_Player; }
    const AVPlayerViewController& Player() const { return m_Player; }
    uint32_t SupportedInterfaceOrientations() const override;
    bool PrefersStatusBarHidden() const override;

private:
    AVPlayerViewController m_Player;
    UIView m_View;
};

class AVKitVideoPlayback : public VideoPlayerDelegate,
                           public UIViewControllerTransitioningDelegate,
                           public std::enable_shared_from_this<AVKitVideoPlayback>
{
public:
    // Pauses the engine and starts the movie at the main queue's next turn.
    static std::shared_ptr<AVKitVideoPlayback> InitAndPlay(std::shared_ptr<MediaURL> url, const float bgColor[4],
                                                           bool showControls, AVLayerVideoGravity videoGravity,
                                                           bool cancelOnTouch);
    ~AVKitVideoPlayback() override;

    void OnPlayerReady() override;
    void OnPlayerDidFinishPlayingVideo() override;
    void OnPlayerError(const VideoPlayerError* error) override;
    void OnPlayerTryResume() override;
    const void* AnimationControllerForDismissedController(UIViewController* dismissed) override;
    void HandleTap(UIGestureRecognizer& recognizer);
    // Dismisses the controller when it is shown, unloads and drops the player and the controller,
    // clears the current playback and resumes a paused engine. Again later: nothing left to do.
    void Finish();

    AVKitPlayerViewController* VideoViewController() const { return m_VideoViewController.get(); }
    VideoPlayerControl* Player() const { return m_VideoPlayer.get(); }
    bool ShowsControls() const { return m_ShowControls; }

private:
    AVKitVideoPlayback() = default;
    void ActuallyStartTheMovie(const std::shared_ptr<MediaURL>& url);

    std::recursive_mutex m_Mutex; // Finish is reached again from the dismissal it makes
    std::shared_ptr<AVKitPlayerViewController> m_VideoViewController;
    std::shared_ptr<VideoPlayerControl> m_VideoPlayer;
    float m_BgColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    AVLayerVideoGravity m_VideoGravity = AVLayerVideoGravity::kResizeAspect;
    bool m_ShowControls = false;
    bool m_CancelOnTouch = false;
};

// The playback that is current (null: none). The full-screen movie entry makes one current.
AVKitVideoPlayback* GetCurrentVideoPlayback();
bool HasCurrentVideoPlayback();
// Asks the current playback to resume its movie; false without one.
bool TryResumeCurrentVideoPlayback();
// Touches beginning on the main view while a movie is shown: its cancel recogniser or its controls
// take them. False (the game's) when no movie is shown.
bool RouteTouchesToVideoPlayback(uint32_t beganCount);

// The engine's full-screen movie entry. path: an absolute URL ("scheme://...") or a file path.
// Controls: shown fully or minimally, hidden, or hidden with the movie cancelled by a touch.
enum class FullScreenMovieControls
{
    kFull,
    kMinimal,
    kCancelOnTouch,
    kHidden,
};
enum class FullScreenMovieScaling
{
    kNone,
    kAspectFit,
    kAspectFill,
    kFill,
};
// False (nothing starts) for an empty path or while another movie is current.
bool PlayFullScreenMovie(const char* path, const float bgColor[4], FullScreenMovieControls controls,
                         FullScreenMovieScaling scaling);
