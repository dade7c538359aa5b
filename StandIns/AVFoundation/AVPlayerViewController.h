#pragma once
// The media-framework stand-in's share of AVKit and of AVFoundation's layers: the player layer a view
// shows a player through, and the player view controller's state (its player, controls flag, video
// gravity, background colour, picture-in-picture flag) with the touches its playback controls took.
// The controller is no UIKit controller here (UIKit's stand-in lies above this one): the shell
// presents it through a view controller of its own that holds it. Nothing is drawn. Main thread.
#include <cstdint>
#include <memory>

class AVPlayer;

enum class AVLayerVideoGravity
{
    kResize,
    kResizeAspect,
    kResizeAspectFill,
};

class AVPlayerLayer
{
public:
    const std::shared_ptr<AVPlayer>& Player() const { return m_Player; }
    void SetPlayer(std::shared_ptr<AVPlayer> player) { m_Player = std::move(player); }
    AVLayerVideoGravity videoGravity = AVLayerVideoGravity::kResizeAspect;

private:
    std::shared_ptr<AVPlayer> m_Player;
};

class AVPlayerViewController
{
public:
    const std::shared_ptr<AVPlayer>& Player() const { return m_Layer.Player(); }
    void SetPlayer(std::shared_ptr<AVPlayer> player) { m_Layer.SetPlayer(std::move(player)); }
    AVLayerVideoGravity VideoGravity() const { return m_Layer.videoGravity; }
    void SetVideoGravity(AVLayerVideoGravity gravity) { m_Layer.videoGravity = gravity; }

    bool showsPlaybackControls = true;
    bool allowsPictureInPicturePlayback = true;
    float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // RGBA
    // The playback controls' share of the touches that began on the controller's view.
    void ControlsTouchesBegan(uint32_t count) { m_ControlTouches += count; }
    uint32_t GetControlTouchCount() const { return m_ControlTouches; }

private:
    AVPlayerLayer m_Layer;
    uint32_t m_ControlTouches = 0;
};
