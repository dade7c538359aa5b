#pragma once
// The engine's view of the screen: size, resolution, orientation, safe area, cut-outs, sleep timeout, brightness,
// full-screen mode and cursor state. One global instance, made at start-up without graphics and kept until shutdown;
// the platform's variant (ScreenManagerIPhone) answers from the screen state its view reports. The base class keeps
// what is the same everywhere: the pending resolution request and how it is applied, the enabled auto-rotation
// orientations, the requested orientation, the full-screen mode asked for from script, the cursor lock with the reasons
// that suspend it, and the LowerResBlitTexture a frame rendered below the display's size is presented through.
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

class LowerResBlitTexture;

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();

    // The virtual operations keep this order; the platform's manager overrides some of them.
    // Only records the request; ApplyPendingResolution hands it to the platform.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate);
    // False when changes are not allowed or nothing is pending; otherwise the pending values (the
    // current ones where -1; refresh rate 0) go to SetResolutionImmediate and the request is cleared.
    virtual bool ApplyPendingResolution();
    virtual bool IsResolutionChangeAllowed() const { return true; }
    // Whether the platform took the resolution; the base takes none.
    virtual bool SetResolutionImmediate(int32_t, int32_t, int32_t, int32_t) { return false; }
    virtual void GetResolutions(dynamic_array<ScreenResolution>& resolutions) const { resolutions.clear(); }
    // The size of the display itself, which rendering may stay below.
    virtual ScreenResolution GetDisplayResolution() const { return GetCurrentResolution(); }
    // The rendering size with refresh rate 0.
    virtual ScreenResolution GetCurrentResolution() const;
    virtual float GetBrightness() const { return 1.0f; }
    virtual void SetBrightness(float) {}
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    // True where the platform keeps a lock while no blocker is set (UpdateCursorLock changes nothing then).
    virtual bool KeepsCursorLock() const { return false; }
    // Seconds before the screen dims; -1 never.
    virtual int32_t GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int32_t) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    // Stores it, then shows the cursor unless it is locked, keeping the visibility flag as it was.
    virtual void SetCursorInsideWindow(bool inside);
    // The size the game renders at.
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual ScreenRectInt GetSafeArea() const;
    virtual void GetCutouts(dynamic_array<Rectf>& cutouts) const { cutouts.clear(); }
    // Requests the pending or current resolution again, so that the screen is set up again (back
    // buffer, sample count, synchronisation) at the player's next resolution update.
    virtual void RequestCurrentResolution();
    // 0 when the density is unknown.
    virtual float GetDPI() const { return 0.0f; }
    // Modes -1 to 2 count as full screen.
    virtual bool IsFullscreen() const;
    virtual int32_t GetFullscreenMode() const { return m_FullscreenMode; }
    // Answers the orientation now requested.
    virtual int32_t RequestOrientation(int32_t orientation);
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    virtual void SetIsOrientationEnabled(uint32_t orientationBits, bool enabled);
    // Hands the lock mode to the platform.
    virtual void ApplyCursorLock(int32_t) {}
    // Whether the platform decides the rendering resolution itself (a request is only a wish).
    virtual bool IsResolutionDecidedByPlatform() const { return false; }
    virtual void SetCutouts(const dynamic_array<Rectf>&) {}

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
    // The player settings' allowed auto-rotation orientations, in the platform's order.
    void ApplyAutorotationSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft);
    // Platform orientation codes 0 to 3 as script orientations; other codes are ignored.
    void RequestPlatformOrientation(int32_t platformCode);

    void SetFullscreenMode(int32_t mode) { m_FullscreenMode = mode; }
    // The player settings' default mode, used when script turns full screen on.
    void SetDefaultFullscreenMode(int32_t mode) { m_DefaultFullscreenMode = mode; }
    void RequestSetFullscreenFromScript(bool fullscreen);
    // False while script asked for no mode change.
    bool GetPendingFullscreenModeFromScript(int32_t& mode) const;
    void ClearPendingFullscreenModeFromScript() { m_HasPendingScriptFullscreenMode = false; }

    // Stored as given (always none in batch mode, where nothing owns the pointer), then applied.
    void SetCursorLockMode(int32_t mode);
    int32_t GetCursorLockMode() const { return m_CursorLockMode; }
    int32_t GetAppliedCursorLockMode() const { return m_AppliedCursorLockMode; }
    // Sets (allow false) or clears a reason bit that suspends the lock, then applies the lock.
    void SetCursorLockBlocked(bool allow, uint32_t reasonBit);
    // The lock to apply is none while any blocker is set, else the mode asked for.
    void UpdateCursorLock();
    // Once a frame: the pointer is inside when both coordinates lie in the rendering size.
    void UpdateCursorInsideWindow(float mouseX, float mouseY);
    void SetBatchMode(bool batchMode) { m_BatchMode = batchMode; }

    // (0, 0, width, height) of a display: the rendering size for the main one (0), the display
    // table's rendering size for another, empty for a display it does not hold.
    Rectf GetDisplayRect(int32_t displayIndex) const;

    // Made on first use, hidden, kept until released; null when the class is not registered.
    LowerResBlitTexture* GetLowerResBlitTexture();
    // The texture while it exists, without making it.
    LowerResBlitTexture* FindLowerResBlitTexture() const;
    void ReleaseLowerResBlitTexture();
    // After the rendering size changed: while it is below the display's, the texture exists at the
    // rendering size; at the display's size it is released.
    void UpdateLowerResBlitTexture();

protected:
    int32_t m_RequestedWidth = -1; // -1: no request
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullscreenMode = -1;
    int32_t m_RequestedRefreshRate = -1;
    int32_t m_CursorLockMode = kCursorLockNone;
    int32_t m_AppliedCursorLockMode = kCursorLockNone;
    uint32_t m_CursorLockBlockers = 0;
    bool m_CursorVisibilityFlag = true; // saved and restored around SetCursorInsideWindow's update
    bool m_CursorInsideWindow = false;
    int32_t m_FullscreenMode = -1; // -1 until set
    uint32_t m_EnabledOrientations = kEnabledOrientationAll;
    int32_t m_ScreenOrientation = kScreenOrientationPortrait;
    int32_t m_RequestedOrientation = kScreenOrientationUnknown;
    int32_t m_LowerResBlitTexture = 0; // instance ID; 0 none

private:
    int32_t m_DefaultFullscreenMode = kFullscreenModeFullScreenWindow;
    int32_t m_PendingScriptFullscreenMode = 0;
    bool m_HasPendingScriptFullscreenMode = false;
    bool m_BatchMode = false;
    bool m_ResolutionRefreshPending = false;
};

// The rendering size of a display other than the main one (the display table's); false when there
// is no such display.
using OtherDisplaySizeQuery = bool (*)(int32_t displayIndex, int32_t& width, int32_t& height);
void SetOtherDisplaySizeQuery(OtherDisplaySizeQuery query);

// The global screen manager: made once at start-up, null before and after.
void CreateScreenManager();
void DestroyScreenManager();
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
// The screen height in pixels as the input code asks for it (0 without a screen manager).
float GetScreenHeightForInputFromScreenManager();
// The screen size in pixels a camera without a target fills (0 x 0 without a screen manager).
Vector2f GetScreenSizeForCamerasFromScreenManager();
