/*
 * Sets a device profile, checks that the device queries follow it, then resets it and checks the
 * default model. The reset and the last call leave neither a test profile nor disabled screen
 * sleep to later tests.
 */
#include "PlatformDependent/iPhonePlayer/Services/DeviceInfo.h"

#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

TEST(DeviceInfo, AnswersFromTheDeviceProfile)
{
    DeviceProfile profile;
    profile.model = "iPhone12,1";
    profile.name = "Test phone";
    SetDeviceProfile(profile);
    EXPECT_STREQ(GetDeviceModel(), "iPhone12,1");
    EXPECT_STREQ(GetDeviceName(), "Test phone");
    EXPECT_TRUE(IsIPhone());
    profile.model = "iPad8,1";
    SetDeviceProfile(profile);
    EXPECT_FALSE(IsIPhone());
    ResetDeviceProfile();
    EXPECT_STREQ(GetDeviceModel(), "QuarnHeadless1,1");
    EXPECT_GE(GetDeviceProcessorCount(), 1);
    SetScreenSleepEnabled(false);
    EXPECT_FALSE(IsScreenSleepEnabled());
    SetScreenSleepEnabled(true);
}
