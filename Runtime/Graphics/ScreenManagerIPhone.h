#pragma once
// The screen manager of the touch-screen platform and the process-wide screen state it answers
// from. The main view reports its pixel size, orientation, safe area and cut-outs here on every
// layout; the engine asks through ScreenManager; orientation requests wait here until the
// application controller commits them. The device facts (which orientations the hardware has,
// pixel density, refresh rate, brightness, idle timer) come from ScreenDeviceFacts, which the
// platform glue fills; headless they describe a phone that rotates every way.
//
// Threads: main thread.
#include "Runtime/Graphics/ScreenManager.h"

#include <cstdint>

struct ScreenDeviceFacts
{
    bool supportsPortraitUpsideDown = true;
    // Bit 1 << orientation for each orientation the device can take (1 to 4).
    uint32_t orientationMask = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4);
    float dpi = 0.0f; // unknown until the platform glue writes the device profile's density
    int32_t maximumFramesPerSecond = 60;
};
void SetScreenDeviceFacts(const ScreenDeviceFacts& facts);
const ScreenDeviceFacts& GetScreenDeviceFacts();

// The screen's brightness (0 to 1) and the idle timer that dims it; the platform glue mirrors them.
float GetScreenBrightness();
void SetScreenBrightness(float brightness);
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

// The main view's report after a layout: its pixel size and content orientation. Corrects an
// orientation that contradicts the view's shape, fits the requested resolution to it and answers
// the orientation kept (0 for an unknown orientation, which changes nothing more).
int32_t ReportResizeView(uint32_t pixelWidth, uint32_t pixelHeight, int32_t orientation);
// The host view's layout, run again when the engine asks for a resolution, so that the request
// applies at once; null (the default) leaves a request for the view's next layout.
void SetViewLayoutOnRequest(void (*layOut)());
// x, y, width, height in view pixels, origin bottom-left.
void ReportSafeArea(float x, float y, float width, float height);
// Portrait rectangles of the display's cut-outs, turned into the current orientation and given to
// the screen manager.
void ReportDisplayCutouts(const float* x, const float* y, const float* width, const float* height, uint32_t count);
// The size the engine renders at, after each rebuild of the rendering surface. Like a resize
// report, it keeps the screen manager's LowerResBlitTexture to a rendering size below the view's.
void SetCurrentResolution(int32_t width, int32_t height);
// The pending orientation while a request waits, else the current one.
int32_t GetRequestedOrientation();
// Swaps the requested width and height when they have the other orientation's shape.
void ApplyOrientationToRequestedResolution(int32_t orientation);

// The application controller's side of orientation requests.
bool IsOrientationRequestPending();
bool IsAutoRotationRequested();
bool HaveAllowedOrientationsChanged();
void OrientationRequestWasCommitted();

struct ScreenStateView
{
    uint32_t viewWidth;
    uint32_t viewHeight;
    int32_t currentWidth;
    int32_t currentHeight;
    int32_t currentOrientation;
    int32_t requestedWidth;
    int32_t requestedHeight;
    int32_t pendingOrientation;
    Rectf safeArea;
};
ScreenStateView GetScreenStateView();
// Back to all zero (tests and shutdown).
void ResetScreenState();

class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone();
    ~ScreenManagerIPhone() override;

    void RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate) override;
    // The request recorded by RequestResolution takes effect at the view's next layout.
    bool SetResolutionImmediate(int32_t, int32_t, int32_t, int32_t) override { return true; }
    // The view's size, the one resolution the screen offers.
    void GetResolutions(dynamic_array<ScreenResolution>& resolutions) const override;
    // The view's pixel size.
    ScreenResolution GetDisplayResolution() const override;
    ScreenResolution GetCurrentResolution() const override;
    float GetBrightness() const override { return GetScreenBrightness(); }
    void SetBrightness(float brightness) override { SetScreenBrightness(brightness); }
    int32_t GetSleepTimeout() const override;
    void SetSleepTimeout(int32_t timeout) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    ScreenRectInt GetSafeArea() const override;
    void GetCutouts(dynamic_array<Rectf>& cutouts) const override;
    float GetDPI() const override { return GetScreenDeviceFacts().dpi; }
    int32_t RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override;
    // The view decides the orientation; the engine asks through RequestOrientation.
    void SetScreenOrientation(int32_t orientation) override;
    void SetIsOrientationEnabled(uint32_t orientationBits, bool enabled) override;
    bool IsResolutionDecidedByPlatform() const override { return true; }
    void SetCutouts(const dynamic_array<Rectf>& cutouts) override;

private:
    dynamic_array<Rectf> m_Cutouts; // view pixels, current orientation
};
