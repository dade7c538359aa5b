/*
 * Works out the size of a view that has no window and reports it to the screen manager as a
 * device's layout would. The size comes from the device profile and one stored orientation, which
 * a permitted rotation sets and a reset clears. A rotation stores the new orientation first and
 * then runs the layout, which reads it back.
 */
#include "Classes/HeadlessView.h"

#include "Classes/UI/OrientationSupport.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <utility>

namespace HeadlessViewCpp
{
int32_t s_Orientation = kScreenOrientationUnknown; // unknown: the profile's own shape

bool IsPortrait(int32_t orientation)
{
    return orientation == kScreenOrientationPortrait || orientation == kScreenOrientationPortraitUpsideDown;
}
} // namespace HeadlessViewCpp

void GetHeadlessViewPixelSize(int32_t& width, int32_t& height)
{
    const DeviceProfile& device = GetDeviceProfile();
    // Points times scale, cut to whole pixels: 375 points at a scale of 2 give 750.
    width = static_cast<int32_t>(static_cast<float>(device.screenWidthPoints) * device.screenScale);
    height = static_cast<int32_t>(static_cast<float>(device.screenHeightPoints) * device.screenScale);
    const int32_t orientation = HeadlessViewCpp::s_Orientation;
    // The sides are swapped only when the shape disagrees with the orientation. A 750 x 1334
    // profile turned to landscape gives false == false, so it becomes 1334 x 750; in portrait it
    // gives true == false and stays.
    if (orientation != kScreenOrientationUnknown && HeadlessViewCpp::IsPortrait(orientation) == (width > height))
        std::swap(width, height);
}

void LayOutHeadlessView()
{
    int32_t width = 0;
    int32_t height = 0;
    GetHeadlessViewPixelSize(width, height);
    // Unturned, a wide view is held in landscape, any other in portrait.
    int32_t orientation = HeadlessViewCpp::s_Orientation;
    if (orientation == kScreenOrientationUnknown)
        orientation = width > height ? kScreenOrientationLandscapeLeft : kScreenOrientationPortrait;
    ReportResizeView(static_cast<uint32_t>(width), static_cast<uint32_t>(height), orientation);
    ReportSafeArea(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
}

void RotateHeadlessView(int32_t deviceOrientation)
{
    // The input's device orientation follows the device whether or not the interface turns.
    SetDeviceOrientation(deviceOrientation);
    // Face up and face down (5 and 6) turn nothing.
    if (!IsAutoRotationRequested() || deviceOrientation < kScreenOrientationPortrait ||
        deviceOrientation > kScreenOrientationLandscapeRight || (EnabledOrientationMask() & (1u << deviceOrientation)) == 0)
        return;
    // Stored before the layout below, which takes both the size and the reported orientation from
    // it.
    HeadlessViewCpp::s_Orientation = deviceOrientation;
    UIScreen::Main().SetInterfaceOrientation(deviceOrientation);
    UIApplication::Shared().statusBarOrientation = deviceOrientation;
    LayOutHeadlessView();
}

// This only clears the state and reports nothing; the screen manager hears of the profile's shape
// at the next layout.
void ResetHeadlessView()
{
    HeadlessViewCpp::s_Orientation = kScreenOrientationUnknown;
    UIScreen::Main().SetInterfaceOrientation(0);
}
