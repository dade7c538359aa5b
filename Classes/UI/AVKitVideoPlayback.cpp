#include "Classes/UI/AVKitVideoPlayback.h"

#include "Classes/UI/MainQueue.h"

#include <cstring>
#include <string>

namespace AVKitVideoPlaybackCpp
{
VideoPlaybackShell s_Shell;
std::shared_ptr<AVKitVideoPlayback> s_Current;

UIViewController* TopMostController()
{
    UIViewController* top = s_Shell.rootViewController ? s_Shell.rootViewController() : nullptr;
    while (top != nullptr && top->presentedViewController != nullptr)
        top = top->presentedViewController;
    return top;
}

bool IsEnginePaused()
{
    return s_Shell.isPaused && s_Shell.isPaused();
}

void PauseEngine(bool paused)
{
    if (s_Shell.pause)
        s_Shell.pause(paused);
}
} // namespace AVKitVideoPlaybackCpp

void SetVideoPlaybackShell(const VideoPlaybackShell& shell)
{
    AVKitVideoPlaybackCpp::s_Shell = shell;
}

void UICancelGestureRecognizer::TouchesBegan(uint32_t /*count*/)
{
    SetState(UIGestureRecognizerState::kEnded);
}

AVKitPlayerViewController::AVKitPlayerViewController()
{
    view = &m_View;
}

AVKitPlayerViewController::~AVKitPlayerViewController()
{
    view = nullptr;
}

uint32_t AVKitPlayerViewController::SupportedInterfaceOrientations() const
{
    const UIViewController* root = AVKitVideoPlaybackCpp::s_Shell.rootViewController
                                       ? AVKitVideoPlaybackCpp::s_Shell.rootViewController()
                                       : nullptr;
    return root != nullptr ? root->SupportedInterfaceOrientations() : UIViewController::SupportedInterfaceOrientations();
}

bool AVKitPlayerViewController::PrefersStatusBarHidden() const
{
    using namespace AVKitVideoPlaybackCpp;
    if (s_Current != nullptr && s_Current->VideoViewController() != nullptr)
        return !s_Current->VideoViewController()->Player().showsPlaybackControls;
    const UIViewController* root = s_Shell.rootViewController ? s_Shell.rootViewController() : nullptr;
    return root != nullptr ? root->PrefersStatusBarHidden() : UIViewController::PrefersStatusBarHidden();
}

std::shared_ptr<AVKitVideoPlayback> AVKitVideoPlayback::InitAndPlay(std::shared_ptr<MediaURL> url,
                                                                    const float bgColor[4], bool showControls,
                                                                    AVLayerVideoGravity videoGravity,
                                                                    bool cancelOnTouch)
{
    std::shared_ptr<AVKitVideoPlayback> playback(new AVKitVideoPlayback());
    AVKitVideoPlaybackCpp::PauseEngine(true);
    if (bgColor != nullptr)
        memcpy(playback->m_BgColor, bgColor, sizeof(playback->m_BgColor));
    playback->m_ShowControls = showControls;
    playback->m_VideoGravity = videoGravity;
    playback->m_CancelOnTouch = cancelOnTouch;
    std::weak_ptr<AVKitVideoPlayback> weak = playback;
    PostToMainQueue([weak, url] {
        if (std::shared_ptr<AVKitVideoPlayback> live = weak.lock())
            live->ActuallyStartTheMovie(url);
    });
    return playback;
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    Finish();
}

void AVKitVideoPlayback::ActuallyStartTheMovie(const std::shared_ptr<MediaURL>& url)
{
    m_VideoViewController = std::make_shared<AVKitPlayerViewController>();
    AVPlayerViewController& player = m_VideoViewController->Player();
    player.showsPlaybackControls = m_ShowControls;
    memcpy(player.backgroundColor, m_BgColor, sizeof(m_BgColor));
    player.SetVideoGravity(m_VideoGravity);
    m_VideoViewController->transitioningDelegate = this;
    player.allowsPictureInPicturePlayback = false;
    if (m_CancelOnTouch)
    {
        std::weak_ptr<AVKitVideoPlayback> weak = weak_from_this();
        auto recognizer = std::make_shared<UICancelGestureRecognizer>([weak](UIGestureRecognizer& gesture) {
            if (std::shared_ptr<AVKitVideoPlayback> live = weak.lock())
                live->HandleTap(gesture);
        });
        recognizer->delegate = this;
        m_VideoViewController->view->AddGestureRecognizer(std::move(recognizer));
    }
    if (AVKitVideoPlaybackCpp::s_Shell.createVideoPlayer)
        m_VideoPlayer = AVKitVideoPlaybackCpp::s_Shell.createVideoPlayer(this);
    // Without a player (or one that cannot load the URL) the movie ends as a failed load does.
    if (m_VideoPlayer == nullptr || !m_VideoPlayer->LoadVideo(url))
        Finish();
}

void AVKitVideoPlayback::OnPlayerReady()
{
    if (m_VideoViewController == nullptr || m_VideoPlayer == nullptr)
        return;
    AVPlayerViewController& player = m_VideoViewController->Player();
    player.SetPlayer(m_VideoPlayer->Player());
    UIView* root = AVKitVideoPlaybackCpp::s_Shell.rootView ? AVKitVideoPlaybackCpp::s_Shell.rootView() : nullptr;
    if (root != nullptr && CheckScalingModeAspectFill(m_VideoPlayer->VideoSize(), root->bounds.size) &&
        player.VideoGravity() == AVLayerVideoGravity::kResizeAspect)
        player.SetVideoGravity(AVLayerVideoGravity::kResizeAspectFill);
    m_VideoPlayer->PlayVideoPlayer();
    UIViewController* top = AVKitVideoPlaybackCpp::TopMostController();
    if (top != nullptr && top != m_VideoViewController.get() && !m_VideoViewController->IsBeingPresented())
        top->PresentViewController(m_VideoViewController.get(), false);
}

void AVKitVideoPlayback::OnPlayerDidFinishPlayingVideo()
{
    Finish();
}

void AVKitVideoPlayback::OnPlayerError(const VideoPlayerError* /*error*/)
{
    Finish();
}

void AVKitVideoPlayback::OnPlayerTryResume()
{
    if (m_VideoPlayer != nullptr && !m_VideoPlayer->IsPlaying())
        m_VideoPlayer->Resume();
}

const void* AVKitVideoPlayback::AnimationControllerForDismissedController(UIViewController* /*dismissed*/)
{
    Finish();
    return nullptr;
}

void AVKitVideoPlayback::HandleTap(UIGestureRecognizer& recognizer)
{
    if (m_CancelOnTouch && recognizer.State() == UIGestureRecognizerState::kEnded)
        Finish();
}

void AVKitVideoPlayback::Finish()
{
    // The last reference may be the current playback's, cleared below: the object outlives the lock.
    std::shared_ptr<AVKitVideoPlayback> keep = weak_from_this().lock();
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::shared_ptr<AVKitPlayerViewController> controller = m_VideoViewController;
    if (controller != nullptr && AVKitVideoPlaybackCpp::TopMostController() == controller.get() &&
        !controller->IsBeingDismissed())
        controller->DismissViewController(false);
    if (m_VideoPlayer != nullptr)
    {
        std::shared_ptr<VideoPlayerControl> player = std::move(m_VideoPlayer);
        player->UnloadPlayer();
    }
    if (m_VideoViewController != nullptr)
    {
        m_VideoViewController->transitioningDelegate = nullptr;
        m_VideoViewController.reset();
    }
    if (AVKitVideoPlaybackCpp::s_Current.get() == this)
        AVKitVideoPlaybackCpp::s_Current.reset();
    if (AVKitVideoPlaybackCpp::IsEnginePaused())
        AVKitVideoPlaybackCpp::PauseEngine(false);
}

AVKitVideoPlayback* GetCurrentVideoPlayback()
{
    return AVKitVideoPlaybackCpp::s_Current.get();
}

bool HasCurrentVideoPlayback()
{
    return AVKitVideoPlaybackCpp::s_Current != nullptr;
}

bool TryResumeCurrentVideoPlayback()
{
    std::shared_ptr<AVKitVideoPlayback> current = AVKitVideoPlaybackCpp::s_Current;
    if (current == nullptr)
        return false;
    current->OnPlayerTryResume();
    return true;
}

bool RouteTouchesToVideoPlayback(uint32_t beganCount)
{
    std::shared_ptr<AVKitVideoPlayback> current = AVKitVideoPlaybackCpp::s_Current;
    AVKitPlayerViewController* controller = current != nullptr ? current->VideoViewController() : nullptr;
    if (controller == nullptr || controller->presentingViewController == nullptr)
        return false;
    if (beganCount == 0)
        return true;
    // Copied: a recogniser's action may finish the playback and take the view with it.
    const std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers = controller->view->GestureRecognizers();
    if (recognizers.empty())
        controller->Player().ControlsTouchesBegan(beganCount);
    for (const std::shared_ptr<UIGestureRecognizer>& recognizer : recognizers)
        recognizer->TouchesBegan(beganCount);
    return true;
}

bool PlayFullScreenMovie(const char* path, const float bgColor[4], FullScreenMovieControls controls,
                         FullScreenMovieScaling scaling)
{
    if (path == nullptr || path[0] == '\0' || AVKitVideoPlaybackCpp::s_Current != nullptr)
        return false;
    const std::string text(path);
    std::shared_ptr<MediaURL> url = text.find("://") != std::string::npos ? MediaURL::FromString(text)
                                                                          : MediaURL::FileURLWithPath(text);
    if (url == nullptr)
        return false;
    AVLayerVideoGravity gravity = AVLayerVideoGravity::kResizeAspect;
    if (scaling == FullScreenMovieScaling::kAspectFill)
        gravity = AVLayerVideoGravity::kResizeAspectFill;
    else if (scaling == FullScreenMovieScaling::kFill)
        gravity = AVLayerVideoGravity::kResize;
    const bool showControls = controls == FullScreenMovieControls::kFull || controls == FullScreenMovieControls::kMinimal;
    AVKitVideoPlaybackCpp::s_Current = AVKitVideoPlayback::InitAndPlay(
        std::move(url), bgColor, showControls, gravity, controls == FullScreenMovieControls::kCancelOnTouch);
    return true;
}
