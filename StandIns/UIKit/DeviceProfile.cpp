/*
 * Keeps the one device profile of the process, which readers see by reference and the setters
 * overwrite in place without a lock. That is why it is to be set at start-up, before other threads
 * read it.
 */
#include "StandIns/UIKit/DeviceProfile.h"

namespace DeviceProfileCpp
{
DeviceProfile s_Profile;

// A copy of the characters even when the source refers to someone else's text.
void CopyText(core::string& to, const core::string& from)
{
    to.assign(from.c_str(), from.size());
}
} // namespace DeviceProfileCpp

const DeviceProfile& GetDeviceProfile()
{
    return DeviceProfileCpp::s_Profile;
}

void SetDeviceProfile(const DeviceProfile& profile)
{
    DeviceProfile& current = DeviceProfileCpp::s_Profile;
    // Saved first, because the assignment below overwrites them.
    const int32_t previousWidth = current.screenWidthPoints;
    const int32_t previousHeight = current.screenHeightPoints;
    const float previousScale = current.screenScale;
    current = profile;
    for (auto text : {&DeviceProfile::model, &DeviceProfile::name, &DeviceProfile::systemName, &DeviceProfile::systemVersion,
                      &DeviceProfile::preferredLanguages})
        DeviceProfileCpp::CopyText(current.*text, profile.*text);
    // Size and scale stand or fall together: a width of 0 also discards a valid new scale. Testing
    // for "not all positive" catches a NaN scale too, as NaN > 0 is false.
    if (!(profile.screenWidthPoints > 0 && profile.screenHeightPoints > 0 && profile.screenScale > 0.0f))
    {
        current.screenWidthPoints = previousWidth;
        current.screenHeightPoints = previousHeight;
        current.screenScale = previousScale;
    }
}

void ResetDeviceProfile()
{
    DeviceProfileCpp::s_Profile = DeviceProfile();
}

void SetProfileDeviceOrientation(int32_t orientation)
{
    DeviceProfileCpp::s_Profile.deviceOrientation = orientation;
}
