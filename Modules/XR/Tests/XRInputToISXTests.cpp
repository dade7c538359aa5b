// XR devices published to the new input back end: registration only while the setting is on, one
// input device per XR device id and serial, the description with its capabilities text, state events
// on change, removal, the device commands, and a registration the back end refused.
#include "Modules/XR/Subsystems/Input/Public/XRInputToISX.h"
#include "Modules/NewInput/Tests/NewInputTestSupport.h"
#include "Modules/XR/Tests/XRTestInputSubsystem.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

using namespace NewInputTest;

namespace XRInputToISXTests
{
constexpr int32_t kButton = 1;
constexpr int32_t kAxis1D = 3;

// The bridge is given the address of a function that takes no arguments, so the flag which that
// function reads has to live outside the fixture.
bool s_Enabled = true;
bool Enabled()
{
    return s_Enabled;
}

struct BridgeFixture : testing::Test
{
    // The flag outlives each fixture and one test turns it off, so every test starts by turning it
    // on again.
    BridgeFixture() { s_Enabled = true; }
    NewInputBackend backend;
    XRTestInputSubsystem subsystem;
    // Declared after the back end it is given, so it is destroyed first and the back end is still
    // there while it goes.
    XRInputToISX bridge{backend, &Enabled};

    void Update() { bridge.OnUpdate(XRInputUpdateType::Dynamic); }
    // Draining empties the queue: each call returns only the events queued since the call before,
    // which the tests rely on when they expect none.
    std::vector<std::vector<uint8_t>> Events() { return Drain(backend); }
};

// Builds a device that no subsystem owns. The tests hand it to the bridge themselves, so the
// caller's copy has to stay alive while it is in use.
XRInputDevice MakeDevice(uint64_t id, const char* serial)
{
    XRInputDevice device;
    device.SetName("Headset");
    device.SetManufacturer("Maker");
    device.SetSerialNumber(serial);
    device.SetRole(1);
    device.m_DeviceId = id;
    return device;
}

std::vector<std::string> MemberNames(const rapidjson::Value& object)
{
    // RapidJSON keeps members in the order of the text, so comparing this list checks the order as
    // well as the names.
    std::vector<std::string> names;
    for (rapidjson::SizeType i = 0; i < object.MemberCount(); ++i)
        names.emplace_back((object.MemberBegin() + i)->name.GetString());
    return names;
}

TEST_F(BridgeFixture, WithTheSettingOffAConnectingDeviceRegistersNothing)
{
    // Has to be off before the device connects, since registration is decided at that moment.
    s_Enabled = false;
    XRInputDevice device = MakeDevice(0x100000001ull, "A");
    bridge.OnDeviceConnected(&device);
    bridge.OnDeviceConnected(nullptr);
    EXPECT_TRUE(bridge.GetDevices().empty());
    EXPECT_EQ(backend.GetRegistrationCount(), 0u);
}

TEST_F(BridgeFixture, OneInputDevicePerXRDeviceIdAndSerial)
{
    XRInputDevice device = MakeDevice(0x100000001ull, "A");
    XRInputDevice sameIdOtherSerial = MakeDevice(0x100000001ull, "B");
    bridge.OnDeviceConnected(&device);
    // The same id and serial again finds the existing entry and registers nothing; the same id
    // with serial B below counts as another device.
    bridge.OnDeviceConnected(&device);
    ASSERT_EQ(bridge.GetDevices().size(), 1u);
    bridge.OnDeviceConnected(&sameIdOtherSerial);
    ASSERT_EQ(bridge.GetDevices().size(), 2u);
    // The back end hands out ids from 1 in order of registration. Zero is left for a registration
    // it refused.
    EXPECT_EQ(bridge.GetDevices()[0]->GetInputDeviceId(), 1u);
    EXPECT_EQ(bridge.GetDevices()[1]->GetInputDeviceId(), 2u);
    EXPECT_EQ(backend.GetRegistrationCount(), 2u);

    // Disconnection finds the device by id and serial and removes its input device.
    bridge.OnDeviceDisconnected(&device);
    ASSERT_EQ(bridge.GetDevices().size(), 1u);
    EXPECT_EQ(bridge.GetDevices()[0]->GetSerial(), "B");
    const auto events = Events();
    // Registering queues no event, so the only one here is the removal of device 1, the one with
    // serial A.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Read<uint32_t>(events[0].data(), 0), InputEventType::kDeviceRemoved);
    EXPECT_EQ(Read<uint16_t>(events[0].data(), InputEventLayout::kDeviceIdOffset), 1);
    // A second disconnect finds no match for serial A and leaves the device with serial B in
    // place, though the two share an id.
    bridge.OnDeviceDisconnected(&device);
    EXPECT_EQ(bridge.GetDevices().size(), 1u);
}

TEST_F(BridgeFixture, DescriptionParsesBackWithItsMembersInOrder)
{
    XRInputDevice device = MakeDevice(0x200000003ull, "S-1");
    device.SetCanQueryForDeviceStateAtTime(true);
    device.AddFeatureWithUsage("trigger", kAxis1D, "Trigger");
    // Index 0 is the trigger feature added just before, which now has two usages. They are
    // expected in the order they were added.
    device.AddFeatureUsage(0, "Secondary");
    device.AddCustomFeature("blob", 16);
    bridge.OnDeviceConnected(&device);
    ASSERT_EQ(bridge.GetDevices().size(), 1u);

    rapidjson::Document description;
    // The device is the first one registered with this fixture's back end, so its id is 1.
    description.Parse(backend.GetDeviceDescription(1));
    // Reading a member of something that isn't an object trips an assertion in RapidJSON, so the
    // test has to stop here if parsing failed.
    ASSERT_TRUE(description.IsObject());
    EXPECT_EQ(MemberNames(description), (std::vector<std::string>{"interface", "type", "product", "manufacturer",
                                                                  "serial", "version", "capabilities"}));
    EXPECT_STREQ(description["interface"].GetString(), "XRInputV1");
    EXPECT_STREQ(description["type"].GetString(), "");
    EXPECT_STREQ(description["product"].GetString(), "Headset");
    EXPECT_STREQ(description["serial"].GetString(), "S-1");

    rapidjson::Document capabilities;
    // The capabilities are a string that itself holds JSON, not a nested object, so they need a
    // second parse.
    capabilities.Parse(description["capabilities"].GetString());
    ASSERT_TRUE(capabilities.IsObject());
    EXPECT_EQ(MemberNames(capabilities),
              (std::vector<std::string>{"deviceName", "manufacturer", "serialNumber", "deviceRole", "deviceId",
                                        "inputFeatures", "CanQueryForDeviceStateAtTime"}));
    EXPECT_EQ(capabilities["deviceRole"].GetInt(), 1);
    // The id needs more than 32 bits, so it is read as a 64-bit number; a narrower write would
    // lose the upper part.
    EXPECT_EQ(capabilities["deviceId"].GetUint64(), 0x200000003ull);
    EXPECT_TRUE(capabilities["CanQueryForDeviceStateAtTime"].GetBool());
    const rapidjson::Value& features = capabilities["inputFeatures"];
    ASSERT_EQ(features.Size(), 2u);
    EXPECT_EQ(MemberNames(features[0]), (std::vector<std::string>{"name", "usageHints", "featureType", "customSize"}));
    EXPECT_EQ(features[0]["featureType"].GetInt(), kAxis1D);
    // Only a custom feature carries a size: the trigger has -1, the blob below has type 0 and its
    // 16.
    EXPECT_EQ(features[0]["customSize"].GetInt(), -1);
    const rapidjson::Value& usages = features[0]["usageHints"];
    ASSERT_EQ(usages.Size(), 2u);
    EXPECT_EQ(MemberNames(usages[0]), (std::vector<std::string>{"content", "id"}));
    EXPECT_STREQ(usages[0]["content"].GetString(), "Trigger");
    // The id is the usage id read as signed.
    EXPECT_EQ(usages[0]["id"].GetInt(), static_cast<int32_t>(XRInputUsageId("Trigger")));
    EXPECT_STREQ(usages[1]["content"].GetString(), "Secondary");
    EXPECT_STREQ(features[1]["name"].GetString(), "blob");
    EXPECT_EQ(features[1]["featureType"].GetInt(), 0);
    EXPECT_EQ(features[1]["customSize"].GetInt(), 16);
    EXPECT_EQ(features[1]["usageHints"].Size(), 0u);
}

TEST(XRCapabilities, ADeviceWithoutFeaturesHasAnEmptyFeatureArray)
{
    const XRInputDevice device = MakeDevice(5, "");
    rapidjson::Document capabilities;
    capabilities.Parse(BuildXRCapabilitiesJSON(device).c_str());
    ASSERT_TRUE(capabilities.IsObject());
    // The member has to be there as an array of length zero, not missing or null.
    ASSERT_TRUE(capabilities["inputFeatures"].IsArray());
    EXPECT_EQ(capabilities["inputFeatures"].Size(), 0u);
}

TEST(XRCapabilities, UsageIdsWithTheTopBitSetAreWrittenNegative)
{
    XRInputDevice device = MakeDevice(5, "");
    device.AddFeature("f", kButton);
    // The usage is pushed in directly so that the test can pick the id itself instead of having it
    // worked out from the text.
    device.m_Features[0].m_Usages.push_back(XRInputFeatureUsage{core::string("high"), 0x80000001u});
    rapidjson::Document capabilities;
    capabilities.Parse(BuildXRCapabilitiesJSON(device).c_str());
    // 0x80000001 is 2147483649; read as a signed 32-bit number it is 2147483649 - 4294967296 =
    // -2147483647. Written unsigned, it would not fit an int and GetInt would assert.
    EXPECT_EQ(capabilities["inputFeatures"][0]["usageHints"][0]["id"].GetInt(), -2147483647);
}

TEST_F(BridgeFixture, StateGoesOutOnChangeOnly)
{
    XRInputDevice& device = subsystem.AddDevice("XR test pad", 1, {{"PrimaryButton", kButton}});
    subsystem.Connect(device);
    ASSERT_EQ(bridge.GetDevices().size(), 1u);
    // An all-zero state equals the buffer's initial bytes.
    Update();
    EXPECT_TRUE(Events().empty());
    XRTestInputSubsystem::SetButton(device, "PrimaryButton", true);
    Update();
    // The bytes are the same as in the last event, so neither this update nor the one before
    // rendering adds another.
    Update();
    bridge.OnUpdate(XRInputUpdateType::BeforeRender);
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    const uint8_t* event = events[0].data();
    EXPECT_EQ(Read<uint32_t>(event, 0), InputEventType::kState);
    // The size covers the whole event: a 24-byte header followed by the device's state bytes,
    // which are compared from byte 24 on below.
    EXPECT_EQ(Read<uint16_t>(event, InputEventLayout::kSizeOffset), device.m_State.size() + 24);
    EXPECT_EQ(Read<uint16_t>(event, InputEventLayout::kDeviceIdOffset), 1);
    EXPECT_EQ(Read<uint32_t>(event, InputEventLayout::kStateFormatOffset), XRToISXCode::kStateFormat);
    EXPECT_EQ(std::memcmp(event + 24, device.m_State.data(), device.m_State.size()), 0);

    // A device whose state changed size sends nothing.
    device.m_State.resize_initialized(device.m_State.size() + 4, 9);
    Update();
    EXPECT_TRUE(Events().empty());
}

TEST_F(BridgeFixture, DeviceCommands)
{
    XRInputDevice& device = subsystem.AddDevice("XR test commands", 1, {{"PrimaryButton", kButton}});
    subsystem.Connect(device);
    ASSERT_EQ(bridge.GetDevices().size(), 1u);
    // The bridge owns this object, so the reference is good only until the device disconnects.
    XRToISXDevice& bridged = *bridge.GetDevices()[0];

    uint8_t buffer[4] = {7, 7, 7, 7};
    // The command wants a buffer of exactly one byte. A size of 4 is turned down with -1 and
    // nothing is written; a size of 1 answers 1 and changes only the first byte.
    EXPECT_EQ(bridged.ExecuteCommand(XRToISXCode::kQueryRequiresInputBridge, buffer, 4), -1);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(bridged.ExecuteCommand(XRToISXCode::kQueryRequiresInputBridge, buffer, 1), 1);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 7);

    // SYNC queues the buffer as it is, also when nothing changed.
    EXPECT_EQ(bridged.ExecuteCommand(XRToISXCode::kSync, nullptr, 0), 1);
    EXPECT_EQ(Events().size(), 1u);

    // Other commands go to the device's subsystem.
    const uint32_t haptic = InputFourCC('H', 'A', 'P', 'T');
    EXPECT_EQ(bridged.ExecuteCommand(haptic, buffer, 4), 1);
    EXPECT_EQ(subsystem.m_LastCommand, haptic);
    XRInputDevice orphan = MakeDevice(0x7700000001ull, "orphan");
    // Built by hand, not through the bridge, for a device that no subsystem owns, so the same
    // command that succeeded above has no receiver and gives -1.
    XRToISXDevice unrouted(backend, orphan);
    EXPECT_EQ(unrouted.ExecuteCommand(haptic, buffer, 4), -1);
}

TEST_F(BridgeFixture, ARefusedRegistrationKeepsIdZero)
{
    // Uses up every registration the back end allows, so that the bridge's own attempt below is
    // refused.
    for (uint32_t i = 0; i < NewInputBackend::kMaxRegistrations; ++i)
        ASSERT_NE(backend.RegisterInputDevice("{}", nullptr), 0);
    XRInputDevice& device = subsystem.AddDevice("XR test refused", 1, {{"PrimaryButton", kButton}});
    subsystem.Connect(device);
    // The bridge keeps its entry for the device even though the back end gave it no id.
    ASSERT_EQ(bridge.GetDevices().size(), 1u);
    EXPECT_EQ(bridge.GetDevices()[0]->GetInputDeviceId(), 0u);
    XRTestInputSubsystem::SetButton(device, "PrimaryButton", true);
    Update();
    auto events = Events();
    // State events still go out for such a device, carrying id 0.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Read<uint16_t>(events[0].data(), InputEventLayout::kDeviceIdOffset), 0);
    subsystem.Disconnect(device);
    EXPECT_TRUE(bridge.GetDevices().empty());
    // With id 0 there is nothing to remove in the back end, so the entry is dropped without a
    // removal event.
    EXPECT_TRUE(Events().empty());
}

} // namespace XRInputToISXTests
