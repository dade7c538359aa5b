#pragma once
// The engine's view of the screen: size, resolution, orientation, safe area, cut-outs, sleep
// timeout, brightness, full-screen mode and cursor state. One global instance, made at start-up
// without graphics and kept until shutdown; the platform's variant (ScreenManagerIPhone) answers
// from the screen state its view reports. The base class keeps what is the same everywhere:
// the pending resolution request, the enabled auto-rotation orientations, the requested
// orientation, the full-screen mode asked for from script and the cursor lock mode.
//
// Threads: main thread.
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Orientation numbers shared with the application controller.
constexpr int32_t kScreenOrientationUnknown = 0;
constexpr int32_t kScreenOrientationPortrait = 1;
constexpr int32_t kScreenOrientationPortraitUpsideDown = 2;
constexpr int32_t kScreenOrientationLandscapeLeft = 3;
constexpr int32_t kScreenOrientationLandscapeRight = 4;
constexpr int32_t kScreenOrientationAutoRotation = 5;

// Bits of the orientations auto-rotation may use.
constexpr uint32_t kEnabledOrientationPortrait = 1;
constexpr uint32_t kEnabledOrientationPortraitUpsideDown = 2;
constexpr uint32_t kEnabledOrientationLandscapeLeft = 4;
constexpr uint32_t kEnabledOrientationLandscapeRight = 8;
constexpr uint32_t kEnabledOrientationAll = 15;

// Full-screen modes: exclusive 0, full-screen window 1, maximised window 2, windowed 3.
constexpr int32_t kFullscreenModeExclusive = 0;
constexpr int32_t kFullscreenModeFullScreenWindow = 1;
constexpr int32_t kFullscreenModeMaximizedWindow = 2;
constexpr int32_t kFullscreenModeWindowed = 3;

// Cursor lock modes: none 0, locked 1, confined 2.
constexpr int32_t kCursorLockNone = 0;
constexpr int32_t kCursorLockLocked = 1;
constexpr int32_t kCursorLockConfined = 2;

struct ScreenResolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;

    friend bool operator==(const ScreenResolution& a, const ScreenResolution& b)
    {
        return a.width == b.width && a.height == b.height && a.refreshRate == b.refreshRate;
    }
};

// A rectangle in whole pixels, origin bottom-left.
struct ScreenRectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const ScreenRectInt& a, const ScreenRectInt& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();

    // The virtual operations keep this order; the platform's manager overrides some of them.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate);
    // Whether the platform decides the rendering resolution itself (a request is only a wish).
    virtual bool IsResolutionDecidedByPlatform() const { return false; }
    virtual ScreenResolution GetResolution() const;
    virtual ScreenResolution GetCurrentResolution() const;
    virtual float GetBrightness() const { return 1.0f; }
    virtual void SetBrightness(float) {}
    // Seconds before the screen dims; -1 never.
    virtual int32_t GetSleepTimeout() const { return m_SleepTimeout; }
    virtual void SetSleepTimeout(int32_t timeout) { m_SleepTimeout = timeout; }
    virtual int32_t GetWidth() const { return m_RequestedWidth; }
    virtual int32_t GetHeight() const { return m_RequestedHeight; }
    virtual ScreenRectInt GetSafeArea() const;
    virtual void GetCutouts(dynamic_array<Rectf>& cutouts) const { cutouts.clear(); }
    // 0 when the density is unknown.
    virtual float GetDPI() const { return 0.0f; }
    // Answers the orientation now requested.
    virtual int32_t RequestOrientation(int32_t orientation);
    virtual int32_t GetScreenOrientation() const { return m_RequestedOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    virtual void SetIsOrientationEnabled(uint32_t orientationBits, bool enabled);
    virtual void SetCutouts(const dynamic_array<Rectf>&) {}

    // The resolutions the screen offers; here the one it has.
    void GetResolutions(dynamic_array<ScreenResolution>& resolutions) const;

    // Requests the pending or current resolution again, so that the screen is set up again (back
    // buffer, sample count, synchronisation) at the player's next resolution update.
    void RequestCurrentResolution();
    // A request made by RequestCurrentResolution that no resolution update has taken.
    bool IsResolutionRefreshPending() const { return m_ResolutionRefreshPending; }
    void ClearResolutionRefreshPending() { m_ResolutionRefreshPending = false; }

    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }
    int32_t GetRequestedFullscreenMode() const { return m_RequestedFullscreenMode; }
    int32_t GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }
    int32_t GetStoredRequestedOrientation() const { return m_RequestedOrientation; }
    uint32_t GetEnabledOrientations() const { return m_EnabledOrientations; }
    bool IsOrientationEnabled(uint32_t orientationBit) const { return (m_EnabledOrientations & orientationBit) != 0; }

    int32_t GetFullscreenMode() const { return m_FullscreenMode; }
    void SetFullscreenMode(int32_t mode) { m_FullscreenMode = mode; }
    // Modes -1 to 2 count as full screen.
    bool IsFullscreen() const { return m_FullscreenMode >= -1 && m_FullscreenMode <= 2; }
    // The player settings' default mode, used when script turns full screen on.
    void SetDefaultFullscreenMode(int32_t mode) { m_DefaultFullscreenMode = mode; }
    void RequestSetFullscreenFromScript(bool fullscreen);
    // False while script asked for no mode change.
    bool GetPendingFullscreenModeFromScript(int32_t& mode) const;
    void ClearPendingFullscreenModeFromScript() { m_HasPendingScriptFullscreenMode = false; }

    // There is no pointer to show or hide on a touch screen.
    void SetCursorVisible(bool) {}
    bool GetCursorVisible() const { return true; }
    // Stored as given (always none in batch mode, where nothing owns the pointer).
    void SetCursorLockMode(int32_t mode);
    int32_t GetCursorLockMode() const { return m_CursorLockMode; }
    void SetBatchMode(bool batchMode) { m_BatchMode = batchMode; }

protected:
    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    int32_t m_RequestedFullscreenMode = kFullscreenModeFullScreenWindow;
    int32_t m_RequestedRefreshRate = 0;
    int32_t m_RequestedOrientation = kScreenOrientationUnknown;
    uint32_t m_EnabledOrientations = kEnabledOrientationAll;
    int32_t m_SleepTimeout = -1;

private:
    int32_t m_FullscreenMode = kFullscreenModeFullScreenWindow;
    int32_t m_DefaultFullscreenMode = kFullscreenModeFullScreenWindow;
    int32_t m_PendingScriptFullscreenMode = 0;
    bool m_HasPendingScriptFullscreenMode = false;
    int32_t m_CursorLockMode = kCursorLockNone;
    bool m_BatchMode = false;
    bool m_ResolutionRefreshPending = false;
};

// The global screen manager: made once at start-up, null before and after.
void CreateScreenManager();
void DestroyScreenManager();
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
// The screen height in pixels as the input code asks for it (0 without a screen manager).
float GetScreenHeightForInputFromScreenManager();
// The screen size in pixels a camera without a target fills (0 x 0 without a screen manager).
Vector2f GetScreenSizeForCamerasFromScreenManager();
