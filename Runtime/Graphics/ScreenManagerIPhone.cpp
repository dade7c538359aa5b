/*
 * Holds the state of the device's screen and answers the screen manager's questions from it. The
 * view reports its size, orientation, safe area and cut-outs through the free functions; the
 * engine's requests are stored beside them as a requested size and a pending orientation.
 * ReportResizeView brings the two together, settles the rendering size and tells the listeners.
 * Safe area and cut-outs stay in view pixels and are scaled to the rendering size when read. The
 * state is file-wide, not part of the manager, so reports can arrive while no manager exists.
 * Cut-outs must be reported after the size and orientation they belong to.
 */
#include "Runtime/Graphics/ScreenManagerIPhone.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <cmath>

namespace ScreenManagerIPhoneCpp
{
// Keeps three sizes apart: what the view measures, what the game renders at (current), and what
// was asked for (requested, where 0 or less means no wish).
struct ScreenState
{
    uint32_t viewWidth = 0;
    uint32_t viewHeight = 0;
    int32_t currentWidth = 0;
    int32_t currentHeight = 0;
    Rectf safeArea;
    int32_t currentOrientation = 0;
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    // Counts while requestPending is set; after a commit the old value stays here but is no longer
    // consulted.
    int32_t pendingOrientation = 0;
    bool autoRotate = false;
    bool requestPending = false;
    // Set when the auto-rotation orientations are written, cleared together with requestPending by
    // OrientationRequestWasCommitted.
    bool allowedChanged = false;
};

ScreenState s_State;
ScreenDeviceFacts s_Facts;
// Optional hook that lays the view out at once; while null, a requested size waits for the next
// ReportResizeView.
void (*s_LayOutOnRequest)() = nullptr;
bool s_LayingOutOnRequest = false;
float s_Brightness = 1.0f;
bool s_IdleTimerEnabled = true;

// Unknown (0) and auto-rotation (5) are neither portrait nor landscape, so they cause no swap of
// width and height.
bool IsPortrait(int32_t o)
{
    return o == kScreenOrientationPortrait || o == kScreenOrientationPortraitUpsideDown;
}

bool IsLandscape(int32_t o)
{
    return o == kScreenOrientationLandscapeLeft || o == kScreenOrientationLandscapeRight;
}

// Render size over view size; 0 before the view reported a size (nothing to scale from).
void ScaleFromView(float& sx, float& sy)
{
    // A view 1170 wide rendered at 585 gives 0.5. Each axis has its own factor because a requested
    // size need not keep the view's proportions.
    sx = s_State.viewWidth != 0 ? static_cast<float>(s_State.currentWidth) / static_cast<float>(s_State.viewWidth) : 0.0f;
    sy = s_State.viewHeight != 0 ? static_cast<float>(s_State.currentHeight) / static_cast<float>(s_State.viewHeight) : 0.0f;
}
void RenderingSizeChanged()
{
    // The blit texture is brought to the new size before the listeners run, so they do not meet
    // one of the old size.
    if (ScreenManager* manager = GetScreenManagerPtr())
        manager->UpdateLowerResBlitTexture();
    GetGlobalCallbacks().screenSizeChanged.Invoke();
}
} // namespace ScreenManagerIPhoneCpp

void SetScreenDeviceFacts(const ScreenDeviceFacts& facts)
{
    ScreenManagerIPhoneCpp::s_Facts = facts;
}

const ScreenDeviceFacts& GetScreenDeviceFacts()
{
    return ScreenManagerIPhoneCpp::s_Facts;
}

float GetScreenBrightness()
{
    return ScreenManagerIPhoneCpp::s_Brightness;
}

void SetScreenBrightness(float brightness)
{
    // The platform takes 0 to 1; NaN stays out.
    if (!(brightness >= 0.0f))
        brightness = 0.0f;
    ScreenManagerIPhoneCpp::s_Brightness = brightness > 1.0f ? 1.0f : brightness;
}

bool IsIdleTimerEnabled()
{
    return ScreenManagerIPhoneCpp::s_IdleTimerEnabled;
}

void SetIdleTimerEnabled(bool enabled)
{
    ScreenManagerIPhoneCpp::s_IdleTimerEnabled = enabled;
}

// Takes the view's new size and settles orientation and rendering size from it. Returns the
// orientation actually stored, which may differ from the one passed in. For an unknown orientation
// it records the view size but keeps the old rendering size and notifies nobody.
int32_t ReportResizeView(uint32_t pixelWidth, uint32_t pixelHeight, int32_t orientation)
{
    using namespace ScreenManagerIPhoneCpp;
    s_State.viewWidth = pixelWidth;
    s_State.viewHeight = pixelHeight;
    s_State.currentOrientation = orientation;
    if (orientation == kScreenOrientationUnknown)
        return kScreenOrientationUnknown;

    int32_t o = orientation;
    // When shape and orientation disagree, the shape wins. A 2000 x 1000 view reported as portrait
    // (1) becomes landscape left (3); a 1000 x 2000 view reported as landscape left (3) becomes
    // portrait upside down (2). A square view keeps what was reported.
    if (pixelHeight < pixelWidth && IsPortrait(o))
        o = o == kScreenOrientationPortrait ? kScreenOrientationLandscapeLeft : kScreenOrientationLandscapeRight;
    else if (pixelWidth < pixelHeight && IsLandscape(o))
        o = o == kScreenOrientationLandscapeLeft ? kScreenOrientationPortraitUpsideDown : kScreenOrientationPortrait;
    s_State.currentOrientation = o;

    // Must come before the requested size is read: with 1280 x 720 requested and a portrait view,
    // the lines below then take 720 x 1280.
    ApplyOrientationToRequestedResolution(o);
    // Each axis falls back to the view on its own, so a request of -1 x -1 renders at the view's
    // full size.
    s_State.currentWidth = s_State.requestedWidth > 0 ? s_State.requestedWidth : static_cast<int32_t>(pixelWidth);
    s_State.currentHeight = s_State.requestedHeight > 0 ? s_State.requestedHeight : static_cast<int32_t>(pixelHeight);
    // Runs last, so listeners find orientation and rendering size already matching.
    RenderingSizeChanged();
    return s_State.currentOrientation;
}

void SetViewLayoutOnRequest(void (*layOut)())
{
    ScreenManagerIPhoneCpp::s_LayOutOnRequest = layOut;
}

// Kept in view pixels; GetSafeArea scales on reading, so a change of rendering size needs no new
// report.
void ReportSafeArea(float x, float y, float width, float height)
{
    ScreenManagerIPhoneCpp::s_State.safeArea = Rectf(x, y, width, height);
}

// Turns cut-outs given for an upright portrait screen into the current orientation and passes them
// to the manager. The result is fixed for the orientation of this moment, so a rotation needs a
// new report.
void ReportDisplayCutouts(const float* x, const float* y, const float* width, const float* height, uint32_t count)
{
    using namespace ScreenManagerIPhoneCpp;
    const float W = static_cast<float>(s_State.viewWidth);
    const float H = static_cast<float>(s_State.viewHeight);
    dynamic_array<Rectf> cutouts(kMemRenderer);
    // A missing array counts as no cut-outs; the empty list still goes to the manager and replaces
    // the earlier one.
    if (count != 0 && (x == nullptr || y == nullptr || width == nullptr || height == nullptr))
        count = 0;
    cutouts.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        switch (s_State.currentOrientation)
        {
            case kScreenOrientationPortraitUpsideDown:
                cutouts.push_back(Rectf(W - x[i] - width[i], H - y[i] - height[i], width[i], height[i]));
                break;
            // Width and height trade places, and W is the view's long side here. In a 2000 x 1000
            // view, a cut-out at (400, 1900) of 200 x 100 lands at (0, 400) as 100 x 200.
            case kScreenOrientationLandscapeLeft:
                cutouts.push_back(Rectf(W - y[i] - height[i], x[i], height[i], width[i]));
                break;
            // The opposite turn: the same cut-out lands at (1900, 400) as 100 x 200.
            case kScreenOrientationLandscapeRight:
                cutouts.push_back(Rectf(y[i], H - x[i] - width[i], height[i], width[i]));
                break;
            // Portrait needs no turn, and an unknown orientation is treated the same way.
            default:
                cutouts.push_back(Rectf(x[i], y[i], width[i], height[i]));
                break;
        }
    }
    if (ScreenManager* manager = GetScreenManagerPtr())
        manager->SetCutouts(cutouts);
}

// Sets the rendering size directly and leaves the request alone, so the next ReportResizeView with
// a known orientation works it out anew.
void SetCurrentResolution(int32_t width, int32_t height)
{
    ScreenManagerIPhoneCpp::s_State.currentWidth = width;
    ScreenManagerIPhoneCpp::s_State.currentHeight = height;
    ScreenManagerIPhoneCpp::RenderingSizeChanged();
}

// May answer auto-rotation (5) while such a request is pending; callers must not expect a concrete
// orientation.
int32_t GetRequestedOrientation()
{
    using namespace ScreenManagerIPhoneCpp;
    return s_State.requestPending ? s_State.pendingOrientation : s_State.currentOrientation;
}

// Swaps the requested sides when they contradict the orientation: 1280 x 720 becomes 720 x 1280
// for portrait. A second call with the same orientation changes nothing, and a request with a side
// of 0 or less is left as it is.
void ApplyOrientationToRequestedResolution(int32_t orientation)
{
    using namespace ScreenManagerIPhoneCpp;
    const int32_t w = s_State.requestedWidth;
    const int32_t h = s_State.requestedHeight;
    if (w <= 0 || h <= 0)
        return;
    if ((IsPortrait(orientation) && h < w) || (IsLandscape(orientation) && w < h))
    {
        s_State.requestedWidth = h;
        s_State.requestedHeight = w;
    }
}

bool IsOrientationRequestPending()
{
    return ScreenManagerIPhoneCpp::s_State.requestPending;
}

bool IsAutoRotationRequested()
{
    return ScreenManagerIPhoneCpp::s_State.autoRotate;
}

bool HaveAllowedOrientationsChanged()
{
    return ScreenManagerIPhoneCpp::s_State.allowedChanged;
}

// From here on GetRequestedOrientation answers the current orientation again. The auto-rotation
// flag is kept, since it describes a lasting choice and not a single request.
void OrientationRequestWasCommitted()
{
    ScreenManagerIPhoneCpp::s_State.requestPending = false;
    ScreenManagerIPhoneCpp::s_State.allowedChanged = false;
}

ScreenStateView GetScreenStateView()
{
    const auto& s = ScreenManagerIPhoneCpp::s_State;
    // Filled by position, so this order must follow the field order of ScreenStateView.
    return ScreenStateView{s.viewWidth,       s.viewHeight,      s.currentWidth,       s.currentHeight, s.currentOrientation,
                           s.requestedWidth, s.requestedHeight, s.pendingOrientation, s.safeArea};
}

// Restores the start values of state, facts, brightness and idle timer. The layout hook stays
// installed, and cut-outs held by a manager are not touched.
void ResetScreenState()
{
    using namespace ScreenManagerIPhoneCpp;
    s_State = ScreenState();
    s_Facts = ScreenDeviceFacts();
    s_Brightness = 1.0f;
    s_IdleTimerEnabled = true;
}

ScreenManagerIPhone::ScreenManagerIPhone() : m_Cutouts(kMemRenderer)
{
    // The profile's mode is taken if it is 0 to 3; any other number falls back to the full-screen
    // window.
    const int32_t mode = GetDeviceProfile().fullScreenMode;
    m_FullscreenMode = mode >= kFullscreenModeExclusive && mode <= kFullscreenModeWindowed
                           ? mode
                           : kFullscreenModeFullScreenWindow;
}
ScreenManagerIPhone::~ScreenManagerIPhone() = default;

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreenMode, refreshRate);
    using namespace ScreenManagerIPhoneCpp;
    s_State.requestedWidth = width;
    s_State.requestedHeight = height;
    // Uses the orientation asked for, not just the present one, so a size requested together with
    // a rotation already fits the screen to come.
    ApplyOrientationToRequestedResolution(GetRequestedOrientation());
    // A size listener that asks again while the layout reports waits for the next layout.
    if (s_LayOutOnRequest != nullptr && !s_LayingOutOnRequest)
    {
        s_LayingOutOnRequest = true;
        s_LayOutOnRequest();
        s_LayingOutOnRequest = false;
    }
}

void ScreenManagerIPhone::GetResolutions(dynamic_array<ScreenResolution>& resolutions) const
{
    // The device profile's display modes, or the view's own size when it lists none.
    resolutions.clear();
    const DeviceProfile& profile = GetDeviceProfile();
    // The cap keeps the loop inside the profile's fixed array. A count of zero or less adds
    // nothing and leads to the fallback below.
    const int32_t count = profile.displayModeCount < DeviceProfile::kMaxDisplayModes ? profile.displayModeCount
                                                                                     : DeviceProfile::kMaxDisplayModes;
    for (int32_t i = 0; i < count; ++i)
        resolutions.push_back(ScreenResolution{profile.displayModes[i].width, profile.displayModes[i].height,
                                               profile.displayModes[i].refreshRate});
    if (resolutions.empty())
        resolutions.push_back(GetDisplayResolution());
}

// The view's full size, whereas GetCurrentResolution gives the size rendered at; the two differ
// when a smaller resolution was requested. Both take the refresh rate from the device facts, not
// from the request.
ScreenResolution ScreenManagerIPhone::GetDisplayResolution() const
{
    const auto& s = ScreenManagerIPhoneCpp::s_State;
    return ScreenResolution{static_cast<int32_t>(s.viewWidth), static_cast<int32_t>(s.viewHeight),
                            GetScreenDeviceFacts().maximumFramesPerSecond};
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const
{
    const auto& s = ScreenManagerIPhoneCpp::s_State;
    return ScreenResolution{s.currentWidth, s.currentHeight, GetScreenDeviceFacts().maximumFramesPerSecond};
}

int32_t ScreenManagerIPhone::GetSleepTimeout() const
{
    // The platform's idle timer has one fixed delay; the engine only turns it on or off.
    return IsIdleTimerEnabled() ? 15 : -1;
}

// The length is not kept: 0 and 300 both turn the timer on and read back as 15, while -1 turns it
// off.
void ScreenManagerIPhone::SetSleepTimeout(int32_t timeout)
{
    SetIdleTimerEnabled(timeout != -1);
}

int32_t ScreenManagerIPhone::GetWidth() const
{
    return ScreenManagerIPhoneCpp::s_State.currentWidth;
}

int32_t ScreenManagerIPhone::GetHeight() const
{
    return ScreenManagerIPhoneCpp::s_State.currentHeight;
}

// Scales the reported area to rendering pixels. At half scale, a width of 945 becomes 472.5 and
// rounds to 473. Before the view has a size the factors are 0, and so is the whole rectangle.
ScreenRectInt ScreenManagerIPhone::GetSafeArea() const
{
    using namespace ScreenManagerIPhoneCpp;
    float sx, sy;
    ScaleFromView(sx, sy);
    const Rectf& a = s_State.safeArea;
    // Halves away from zero, as lround does.
    return ScreenRectInt{static_cast<int32_t>(std::lround(a.x * sx)), static_cast<int32_t>(std::lround(a.y * sy)),
                         static_cast<int32_t>(std::lround(a.width * sx)), static_cast<int32_t>(std::lround(a.height * sy))};
}

void ScreenManagerIPhone::GetCutouts(dynamic_array<Rectf>& cutouts) const
{
    using namespace ScreenManagerIPhoneCpp;
    float sx, sy;
    ScaleFromView(sx, sy);
    cutouts.clear();
    // Cuts the fraction off instead of rounding as GetSafeArea does: 945 at half scale gives 472.
    for (const Rectf& c : m_Cutouts)
        cutouts.push_back(Rectf(std::trunc(c.x * sx), std::trunc(c.y * sy), std::trunc(c.width * sx), std::trunc(c.height * sy)));
}

// Returns the orientation that will be used, which may not be the one asked for;
// m_RequestedOrientation keeps the caller's own number. A refused request leaves the pending state
// as it was and answers the orientation already pending or current.
int32_t ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    using namespace ScreenManagerIPhoneCpp;
    m_RequestedOrientation = orientation;
    int32_t o = orientation;
    if (o == kScreenOrientationAutoRotation)
    {
        // Auto-rotation skips the device mask, because it names no single orientation to test.
        s_State.pendingOrientation = kScreenOrientationAutoRotation;
        s_State.autoRotate = true;
        s_State.requestPending = true;
    }
    else
    {
        if (o == kScreenOrientationPortraitUpsideDown && !s_Facts.supportsPortraitUpsideDown)
        {
            PrintConsoleMessage("This device does not support UpsideDown orientation, so we use Portrait instead.\n");
            o = kScreenOrientationPortrait;
        }
        // Out-of-range numbers would shift past the mask's width; they name no orientation.
        if (o >= 0 && o < 32 && (s_Facts.orientationMask & (1u << o)) != 0)
        {
            // The mask is indexed by orientation number, so landscape left (3) is tested with
            // value 8. This differs from the kEnabledOrientation bits, where landscape left is 4.
            s_State.pendingOrientation = o;
            s_State.autoRotate = false;
            s_State.requestPending = true;
        }
        else
            o = GetRequestedOrientation();
    }
    // Turns a stored size request at once, so the next layout finds it in the new shape.
    // Auto-rotation changes nothing here.
    ApplyOrientationToRequestedResolution(o);
    return o;
}

int32_t ScreenManagerIPhone::GetScreenOrientation() const
{
    return ScreenManagerIPhoneCpp::s_State.currentOrientation;
}

// The orientation comes from the view's reports, so a value passed here is dropped with a message
// and GetScreenOrientation keeps its answer.
void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    PrintConsoleMessage("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::SetIsOrientationEnabled(uint32_t orientationBits, bool enabled)
{
    ScreenManager::SetIsOrientationEnabled(orientationBits, enabled);
    // Set even when the bits end up the same, so this tells that they were written, not that they
    // differ.
    ScreenManagerIPhoneCpp::s_State.allowedChanged = true;
}

void ScreenManagerIPhone::SetCutouts(const dynamic_array<Rectf>& cutouts)
{
    // Copies the rectangles, since ReportDisplayCutouts passes a local array that ends with its
    // call.
    m_Cutouts.assign(cutouts.begin(), cutouts.end());
}
