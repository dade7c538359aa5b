#include "PlatformDependent/PlatformServices/BundleInfo.h"

#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace BundleInfoTests
{
// A signed profile: binary bytes around the property list, as the signing tool writes it.
std::string Profile(const std::string& dictionary)
{
    return std::string("\x30\x82\x0b\xff junk \xe9 bytes ", 17) +
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictionary +
           "</dict></plist>\n" + std::string("\x00\xa0 signature", 12);
}
} // namespace BundleInfoTests

TEST(BundleInfo, ReadsTheInstallModeFromTheProvisioningProfile)
{
    using namespace BundleInfoTests;
    struct Case
    {
        const char* name;
        std::string dictionary;
        int32_t mode;
    };
    const std::string devices = "<key>ProvisionedDevices</key><array><string>00008030-001A</string></array>";
    const Case cases[] = {
        {"all devices, with a device list", "<key>ProvisionsAllDevices</key><true/>" + devices, 4},
        {"development", devices + "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>", 2},
        {"ad hoc", devices + "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>", 3},
        {"ad hoc without the entitlement", devices, 3},
        {"empty device list", "<key>ProvisionedDevices</key><array/>", 1},
        {"nothing provisioned", "<key>Name</key><string>x</string>", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string profile = Profile(c.dictionary);
        EXPECT_EQ(InstallModeFromProfile(profile.data(), profile.size()), c.mode);
    }
    EXPECT_EQ(InstallModeFromProfile("no property list here", 21), 1);
}

TEST(BundleInfo, IsAStoreInstallWithoutAProfileAndReadsTheVersionFromInfoPlist)
{
    FoundationTestFolder folder;
    ResetBundleInfo();
    EXPECT_EQ(GetInstallMode(), 1);
    EXPECT_STREQ(GetInstallerName(), "Apple Store");
    EXPECT_EQ(GetApplicationVersion("0.9"), "0.9") << "no Info.plist: the settings' version";
    ResetBundleInfo();
    folder.Write("App/Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>com.example.bridge</string>"
                                   "<key>CFBundleVersion</key><string>77</string>"
                                   "<key>CFBundleShortVersionString</key><string>1.2.3</string></dict></plist>");
    EXPECT_EQ(GetBundleIdentifier(), "com.example.bridge");
    EXPECT_EQ(GetApplicationVersion("0.9"), "1.2.3") << "the short version wins over the bundle version";
    folder.Write("App/embedded.mobileprovision",
                 BundleInfoTests::Profile("<key>ProvisionsAllDevices</key><true/>"));
    ResetBundleInfo();
    EXPECT_EQ(GetInstallMode(), 4);
    EXPECT_STREQ(GetInstallerName(), "");
    ResetBundleInfo();
}
