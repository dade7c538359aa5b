#include "StandIns/UIKit/DeviceProfile.h"

namespace DeviceProfileCpp
{
DeviceProfile s_Profile;
} // namespace DeviceProfileCpp

const DeviceProfile& GetDeviceProfile()
{
    return DeviceProfileCpp::s_Profile;
}

void SetDeviceProfile(const DeviceProfile& profile)
{
    DeviceProfile& current = DeviceProfileCpp::s_Profile;
    const DeviceProfile previous = current;
    current = profile;
    if (!(profile.screenWidthPoints > 0 && profile.screenHeightPoints > 0 && profile.screenScale > 0.0f))
    {
        current.screenWidthPoints = previous.screenWidthPoints;
        current.screenHeightPoints = previous.screenHeightPoints;
        current.screenScale = previous.screenScale;
    }
}

void ResetDeviceProfile()
{
    DeviceProfileCpp::s_Profile = DeviceProfile();
}
