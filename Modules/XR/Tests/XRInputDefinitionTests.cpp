// Device definitions: each setter's limits with its warning, the feature adders' indices, usage
// ids, and the typed reads of a device's state.
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace XRInputDefinitionTests
{
// The one warning a refused call logs, without a stack trace, under the definitions' file.
void ExpectOneWarning(const LogCapture& log, const char* text)
{
    // Exactly one entry is allowed, so a test that goes on to check another warning must clear the
    // log in between.
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    // Looks for the text anywhere in the message, so a caller may pass just its distinctive part,
    // as the role test does.
    EXPECT_NE(std::strstr(entries[0].message.c_str(), text), nullptr) << entries[0].message.c_str();
    EXPECT_EQ(entries[0].mode, kModeWarningNoStackTrace);
    EXPECT_STREQ(entries[0].file.c_str(), "Modules/XR/Subsystems/Input/XRInputDeviceDefinition");
}

TEST(XRInputDeviceDefinition, NamesUnder128CharactersAreKeptAndLongerOnesRefused)
{
    using Setter = XRInputStatus (QuarnXRInputDeviceDefinition::*)(const char*);
    // Pointers to members let one loop put the three setters through the same limits, each paired
    // with the field it fills and its own warning.
    struct Case
    {
        Setter setter;
        core::string QuarnXRInputDeviceDefinition::*field;
        const char* message;
    };
    const Case cases[] = {
        {&QuarnXRInputDeviceDefinition::SetName, &QuarnXRInputDeviceDefinition::m_Name,
         "XRInput Plugin SDK: XRInputDeviceDefinition::SetName Failed. deviceName was invalid."},
        {&QuarnXRInputDeviceDefinition::SetManufacturer, &QuarnXRInputDeviceDefinition::m_Manufacturer,
         "XRInput Plugin SDK: XRInputDeviceDefinition::SetManufacturer Failed. manufacturer was invalid."},
        {&QuarnXRInputDeviceDefinition::SetSerialNumber, &QuarnXRInputDeviceDefinition::m_Serial,
         "XRInput Plugin SDK: XRInputDeviceDefinition::SetSerialNumber Failed. serialNumber was invalid."},
    };
    // The limit counts characters without the terminator: 127 is the longest accepted length and
    // 128 the first refused.
    const std::string longest(127, 'n');
    const std::string tooLong(128, 'n');
    for (const Case& c : cases)
    {
        QuarnXRInputDeviceDefinition definition;
        LogCapture log;
        EXPECT_EQ((definition.*c.setter)(longest.c_str()), XRInputStatus::Success);
        EXPECT_EQ((definition.*c.field).size(), 127u);
        EXPECT_TRUE(log.GetEntries().empty());
        EXPECT_EQ((definition.*c.setter)(tooLong.c_str()), XRInputStatus::InvalidArgument);
        EXPECT_EQ((definition.*c.field).size(), 127u); // the earlier value stays
        ExpectOneWarning(log, c.message);
        log.Clear();
        // Null is refused in the same way as a name that is too long.
        EXPECT_EQ((definition.*c.setter)(nullptr), XRInputStatus::InvalidArgument);
    }
}

TEST(XRInputDeviceDefinition, RolesBelowEightAreKept)
{
    QuarnXRInputDeviceDefinition definition;
    LogCapture log;
    EXPECT_EQ(definition.SetRole(7), XRInputStatus::Success);
    EXPECT_EQ(definition.SetRole(8), XRInputStatus::InvalidArgument);
    EXPECT_EQ(definition.m_Role, 7);
    ExpectOneWarning(log, "SetRole Failed. deviceRole was out of range. See QuarnXRInputDeviceRole.");
    log.Clear();
    // A check against the upper limit alone could let a negative role through, so the other end is
    // tried too; role 7 must survive both refusals.
    EXPECT_EQ(definition.SetRole(-1), XRInputStatus::InvalidArgument);
    EXPECT_EQ(definition.m_Role, 7);
}

TEST(XRInputDeviceDefinition, AddsFeaturesWithTheirIndicesAndRefusesCustomOrInvalidTypes)
{
    QuarnXRInputDeviceDefinition definition;
    LogCapture log;
    EXPECT_EQ(definition.AddFeature("grip", 2), 0u); // only 0 and -1 are refused
    // The return value is the feature's position in the list, which later calls such as
    // AddFeatureUsage take as their index.
    EXPECT_EQ(definition.AddFeatureWithUsage("trigger", 3, "Trigger"), 1u);
    EXPECT_TRUE(log.GetEntries().empty());
    EXPECT_EQ(definition.AddFeature("custom", 0), kXRInvalidFeatureIndex);
    ExpectOneWarning(log, "AddFeature Failed.  featureType was custom, please use AddCustomFeature.");
    log.Clear();
    // A refused add must return before it attaches the usage. Otherwise "Secondary" could end up
    // on the last feature, "trigger", which would then have two usages instead of one.
    EXPECT_EQ(definition.AddFeatureWithUsage("custom", 0, "Secondary"), kXRInvalidFeatureIndex);
    EXPECT_EQ(definition.AddFeature("invalid", -1), kXRInvalidFeatureIndex);
    // Feature names have the same limit as device names; the type is valid here, so the length is
    // what fails.
    EXPECT_EQ(definition.AddFeature(std::string(128, 'f').c_str(), 1), kXRInvalidFeatureIndex);
    ASSERT_EQ(definition.m_Features.size(), 2u);
    EXPECT_TRUE(definition.m_Features[0].m_Usages.empty());
    ASSERT_EQ(definition.m_Features[1].m_Usages.size(), 1u); // the refused adds gave no usage
    EXPECT_EQ(definition.m_Features[1].m_Usages[0].m_Id, XRInputUsageId("Trigger"));
    // A feature that is not custom carries -1 here, while a custom one carries its size in bytes.
    EXPECT_EQ(definition.m_Features[1].m_CustomSize, -1);
    // Two features exist, at 0 and 1, so index 2 is the first one out of range.
    EXPECT_EQ(definition.AddFeatureUsage(2, "Grip"), XRInputStatus::InvalidArgument);
    EXPECT_EQ(definition.AddFeatureUsage(0, "Grip"), XRInputStatus::Success);
}

TEST(XRInputDeviceDefinition, CustomFeaturesTakeAtMost128Bytes)
{
    QuarnXRInputDeviceDefinition definition;
    LogCapture log;
    EXPECT_EQ(definition.AddCustomFeature("blob", 129), kXRInvalidFeatureIndex);
    ExpectOneWarning(log, "AddCustomFeature Failed.  Size was too big, max size is 128 bytes.");
    // The refused add above took no place in the list, so this feature still gets index 0.
    EXPECT_EQ(definition.AddCustomFeature("blob", 128), 0u);
    // Custom features are stored with type 0, the very value AddFeature turns away.
    EXPECT_EQ(definition.m_Features[0].m_Type, 0);
    EXPECT_EQ(definition.m_Features[0].m_CustomSize, 128);
}

TEST(XRInputFeatureUsage, IdsAreTheNamesXXHash32WithTheUsageSeed)
{
    // Digests under the seed 0x8f37154b of the name's bytes, without the terminator: a provider
    // built elsewhere computes the same ids.
    EXPECT_EQ(XRInputUsageId("Trigger"), 0x91f5786bu);
    EXPECT_EQ(XRInputUsageId(""), 0x2a9a86b7u);
    // The helper must produce the same id as XRInputUsageId, and it keeps the readable name beside
    // it.
    const XRInputFeatureUsage usage = MakeXRInputFeatureUsage("Trigger");
    EXPECT_EQ(usage.m_Id, 0x91f5786bu);
    EXPECT_STREQ(usage.m_Name.c_str(), "Trigger");
}

TEST(XRInputDevice, ReadsEachFeatureByItsTypeInsideTheState)
{
    XRInputDevice device;
    device.AddFeatureWithUsage("button", 1, "PrimaryButton");
    device.AddFeatureWithUsage("axis", 3, "Trigger");
    device.AddFeatureWithUsage("stick", 4, "Primary2DAxis");
    device.AddFeatureWithUsage("late", 3, "Grip"); // its offset lies past the state
    const float axis = 0.5f, stick[2] = {0.25f, -1.0f};
    // The features are packed without padding: 1 byte of button at 0, 4 of axis at 1 and 8 of
    // stick at 5, which makes 13. The floats are therefore unaligned and are written with memcpy.
    device.m_State.resize_initialized(13, 0);
    // 2 rather than 1, so the read has to treat a nonzero byte other than 1 as pressed.
    device.m_State[0] = 2;
    std::memcpy(&device.m_State[1], &axis, 4);
    std::memcpy(&device.m_State[5], stick, 8);
    // The last feature starts at 11, inside the state, but its 4 bytes would run to 14 while the
    // last valid index is 12. A bounds check on the start alone would miss it.
    for (uint32_t offset : {0u, 1u, 5u, 11u})
        device.m_FeatureOffsets.push_back(offset);

    EXPECT_EQ(FindFeatureByUsage(device, "Trigger"), 1);
    EXPECT_EQ(FindFeatureByUsage(device, "Menu"), -1);
    EXPECT_EQ(GetFeatureType(device, 2), 4);
    EXPECT_EQ(GetFeatureType(device, 4), -1);
    bool pressed = false;
    EXPECT_TRUE(ReadButton(device, 0, pressed));
    EXPECT_TRUE(pressed);
    // None of the stored values is 9, so an output that was not written, or was written by a
    // failed read, stands out.
    float value = 9.0f, x = 9.0f, y = 9.0f;
    EXPECT_TRUE(ReadAxis1D(device, 1, value));
    EXPECT_EQ(value, 0.5f);
    EXPECT_TRUE(ReadAxis2D(device, 2, x, y));
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, -1.0f);
    // Wrong type, index past the features, bytes past the state: false and untouched.
    value = 9.0f;
    EXPECT_FALSE(ReadAxis1D(device, 0, value));
    EXPECT_FALSE(ReadButton(device, 4, pressed));
    EXPECT_FALSE(ReadAxis1D(device, 3, value));
    EXPECT_EQ(value, 9.0f);
    // Feature 1 still exists but no longer has an offset, so the read has to check the length of
    // the offset list as well as that of the features.
    device.m_FeatureOffsets.resize_uninitialized(1);
    EXPECT_FALSE(ReadAxis1D(device, 1, value));
}
} // namespace XRInputDefinitionTests
