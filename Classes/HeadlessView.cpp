#include "Classes/HeadlessView.h"

#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "StandIns/UIKit/DeviceProfile.h"

void GetHeadlessViewPixelSize(int32_t& width, int32_t& height)
{
    const DeviceProfile& device = GetDeviceProfile();
    width = static_cast<int32_t>(static_cast<float>(device.screenWidthPoints) * device.screenScale);
    height = static_cast<int32_t>(static_cast<float>(device.screenHeightPoints) * device.screenScale);
}

void LayOutHeadlessView()
{
    int32_t width = 0;
    int32_t height = 0;
    GetHeadlessViewPixelSize(width, height);
    // A wide view is held in landscape, any other in portrait.
    const int32_t orientation = width > height ? kScreenOrientationLandscapeLeft : kScreenOrientationPortrait;
    ReportResizeView(static_cast<uint32_t>(width), static_cast<uint32_t>(height), orientation);
    ReportSafeArea(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
}
