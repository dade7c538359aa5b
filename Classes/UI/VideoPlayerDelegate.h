#pragma once
// What a video player and its owner say to each other: the delegate's calls, the error it is given,
// and the player's operations a full-screen playback uses (Classes/Quarn/VideoPlayer.h implements
// them; the playback, lower down, reaches the player only through them).
//
// Threads: main thread.
#include "StandIns/AVFoundation/MediaHost.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <memory>
#include <string>

class AVPlayer;

// An error handed to the delegate: the description and, when there is one, the failure reason.
struct VideoPlayerError
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void OnPlayerReady() = 0;
    virtual void OnPlayerDidFinishPlayingVideo() = 0;
    // Null for an error reported by its text only.
    virtual void OnPlayerError(const VideoPlayerError* error) = 0;
    virtual void OnPlayerTryResume() {}
};

class VideoPlayerControl
{
public:
    virtual ~VideoPlayerControl() = default;
    virtual bool LoadVideo(const std::shared_ptr<MediaURL>& url) = 0;
    virtual bool PlayVideoPlayer() = 0;
    virtual bool IsPlaying() const = 0;
    virtual void Resume() = 0;
    virtual void UnloadPlayer() = 0;
    virtual CGSize VideoSize() const = 0;
    virtual const std::shared_ptr<AVPlayer>& Player() const = 0;
};

// Whether the two aspect ratios agree: each side of the video equals itself scaled by the video's
// aspect over the screen's, rounded up in single precision.
bool CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize);
