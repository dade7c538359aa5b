#include "PlatformDependent/PlatformServices/DeviceInfo.h"

#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <cstring>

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

TEST(DeviceInfo, KeepsTheProfilesTextsWhenTheCallersBuffersChange)
{
    char model[32] = "iPhone14,2";
    char name[32] = "Borrowed phone";
    char systemName[32] = "iOS";
    char systemVersion[32] = "17.4";
    {
        DeviceProfile profile;
        profile.model = model;
        // Even a text the caller handed over as a reference to its own buffer is copied.
        profile.name = core::string::create_from_external(name, kMemUtility);
        profile.systemName = systemName;
        profile.systemVersion = systemVersion;
        SetDeviceProfile(profile);
    } // the caller's profile is gone as well
    for (char* text : {model, name, systemName, systemVersion})
        strcpy(text, "reused by the caller");
    EXPECT_STREQ(GetDeviceModel(), "iPhone14,2");
    EXPECT_STREQ(GetDeviceName(), "Borrowed phone");
    EXPECT_STREQ(GetSystemName(), "iOS");
    EXPECT_STREQ(GetSystemVersion(), "17.4");
    EXPECT_TRUE(IsIPhone());
    ResetDeviceProfile();
    EXPECT_STREQ(GetDeviceModel(), "QuarnHeadless1,1");
    EXPECT_STREQ(GetSystemName(), "Linux");
}
