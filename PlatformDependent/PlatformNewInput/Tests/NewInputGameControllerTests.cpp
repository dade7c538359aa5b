#include "PlatformDependent/PlatformNewInput/NewInputGameController.h"
#include "PlatformDependent/PlatformNewInput/Tests/NewInputPlatformTestSupport.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

using namespace NewInputPlatformTest;

namespace
{
// The format code that a controller's state event carries at offset 20.
constexpr uint32_t kIGC = InputFourCC('I', 'G', 'C', ' ');

// The 108-byte state event with the given buttons, button values and axes.
Bytes ControllerBytes(uint16_t deviceId, uint32_t eventId, uint32_t buttons, std::vector<std::pair<int, float>> values,
                      const float axes[4])
{
    // The buffer starts zero-filled, so a button that is not listed is expected to be exactly 0.
    Bytes bytes = StateHeader(kIGC, 108, deviceId, kNow, eventId);
    // One bit for each button number, right after the 20-byte header and the 4-byte format code.
    Put(bytes, 24, buttons);
    // Every button also has a float of its own: button 12 lands at 28 + 48 = 76. There is room for
    // sixteen of them before the axes begin at 92.
    for (const auto& [button, value] : values)
        Put(bytes, 28 + 4 * size_t(button), value);
    // Left x, left y, right x, right y; the last one ends at byte 108, the size of the event.
    for (size_t i = 0; i < 4; ++i)
        Put(bytes, 92 + 4 * i, axes[i]);
    return bytes;
}
} // namespace

class NewInputGameControllerTest : public PlatformBackendFixture
{
protected:
    // An id without a description yields an empty string, which fails to parse and leaves a
    // document that is not an object. Check IsObject before indexing when the device may be
    // missing.
    rapidjson::Document Parsed(uint16_t deviceId)
    {
        rapidjson::Document document;
        document.Parse(Description(deviceId).c_str());
        return document;
    }
};

TEST_F(NewInputGameControllerTest, ControllersAtStartGetConsecutiveIdsBeforeTheOtherDevices)
{
    GCController::Connect(GCProfileKind::Extended, "Pad Maker");
    GCController::Connect(GCProfileKind::Basic, "");
    iphone::NewInput::NewInputBackend& backend = Start();
    ASSERT_EQ(backend.GetControllerEntries().size(), 2u);
    EXPECT_EQ(Description(1), "{\"interface\":\"iOS\",\"type\":\"iOSGameController\",\"product\":\"Pad Maker\","
                              "\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\","
                              "\"capabilities\":\"{\\\"controllerType\\\":1}\"}");
    // No vendor name: "Unknown"; no extended profile: type 0.
    rapidjson::Document second = Parsed(2);
    // Indexing a document that is not an object would trip an assertion inside RapidJSON, so the
    // test stops here instead.
    ASSERT_TRUE(second.IsObject());
    EXPECT_STREQ(second["product"].GetString(), "Unknown");
    // The capabilities are JSON packed into a string value, so they are compared as text and not
    // as a nested object.
    EXPECT_STREQ(second["capabilities"].GetString(), "{\"controllerType\":0}");
    // The two controllers took ids 1 and 2, which pushes the first sensor to 3.
    EXPECT_STREQ(Parsed(3)["type"].GetString(), "Accelerometer");
    // A newly connected controller sends nothing until an element changes.
    EXPECT_TRUE(Drain().empty());
}

TEST_F(NewInputGameControllerTest, ConnectAndDisconnectRefreshTheEntriesAndRemoveOnlyTheGoneDevice)
{
    GCController& first = GCController::Connect(GCProfileKind::Extended, "A");
    GCController::Connect(GCProfileKind::Extended, "B");
    iphone::NewInput::NewInputBackend& backend = Start();
    GCController::Disconnect(first);
    std::vector<Bytes> events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(EventType(events[0]), kDREM);
    EXPECT_EQ(DeviceId(events[0]), 1);
    ASSERT_EQ(backend.GetControllerEntries().size(), 1u);
    // Entries are keyed by device id, and the remaining controller keeps id 2 instead of moving
    // down to the freed 1.
    EXPECT_EQ(backend.GetControllerEntries().count(2), 1u);
    // A controller connecting later is registered after every device of the start: 2 + 8.
    GCController& late = GCController::Connect(GCProfileKind::Basic, "C");
    ASSERT_EQ(backend.GetControllerEntries().size(), 2u);
    // Ids 1 to 10 were handed out at the start, so the next is 11; the id freed by the disconnect
    // is not used again.
    EXPECT_EQ(backend.GetControllerEntries().count(11), 1u);
    EXPECT_STREQ(Parsed(11)["product"].GetString(), "C");
    // Its elements report on its own device.
    late.gamepad()->buttonA.Set(1.0f);
    late.ReportValueChanged(late.gamepad()->buttonA);
    events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(DeviceId(events[0]), 11);
}

// The events are drained only once, after all the reports. The comparison therefore also proves
// that each event holds the state as it was at its own report, not the final one.
TEST_F(NewInputGameControllerTest, ElementChangesQueueTheWholeStateOfTheController)
{
    GCController& controller = GCController::Connect(GCProfileKind::Extended, "A");
    Start();
    GCExtendedGamepad& pad = *controller.extendedGamepad();
    const float rest[4] = {0, 0, 0, 0};
    const float leftStick[4] = {0.5f, -0.25f, 0, 0};
    const float bothSticks[4] = {0.5f, -0.25f, -1.0f, 0.75f};

    pad.buttonA.Set(1.0f);
    controller.ReportValueChanged(pad.buttonA);
    pad.leftThumbstick.Set(0.5f, -0.25f);
    controller.ReportValueChanged(pad.leftThumbstick);
    // The pad has two axes but is reported as buttons: up and left become buttons 0 and 2, each
    // with bit and value set, and the four axis floats stay as they were.
    pad.dpad.Set(-1.0f, 1.0f); // up-left
    controller.ReportValueChanged(pad.dpad);
    pad.rightThumbstick.Set(-1.0f, 0.75f);
    controller.ReportValueChanged(pad.rightThumbstick);
    pad.leftTrigger.Set(0.3f); // below the press threshold: a value, no bit
    controller.ReportValueChanged(pad.leftTrigger);
    // The release must clear both bit 12 and its value while the pad, the sticks and the trigger
    // keep theirs.
    pad.buttonA.Set(0.0f);
    controller.ReportValueChanged(pad.buttonA);
    // This button belongs to no profile, so seven reports give only six events.
    GCControllerButtonInput unbound;
    controller.ReportValueChanged(unbound);

    // The bit index is the button number: 1 << 12 is 4096 for A, and up-left is 1 + 4 = 5.
    const uint32_t a = 1u << 12, upLeft = (1u << 0) | (1u << 2);
    const std::vector<Bytes> expected = {
        ControllerBytes(1, 1, a, {{12, 1.0f}}, rest),
        ControllerBytes(1, 2, a, {{12, 1.0f}}, leftStick),
        ControllerBytes(1, 3, a | upLeft, {{12, 1.0f}, {0, 1.0f}, {2, 1.0f}}, leftStick),
        ControllerBytes(1, 4, a | upLeft, {{12, 1.0f}, {0, 1.0f}, {2, 1.0f}}, bothSticks),
        ControllerBytes(1, 5, a | upLeft, {{12, 1.0f}, {0, 1.0f}, {2, 1.0f}, {8, 0.3f}}, bothSticks),
        ControllerBytes(1, 6, upLeft, {{0, 1.0f}, {2, 1.0f}, {8, 0.3f}}, bothSticks),
    };
    const std::vector<Bytes> events = Drain();
    // The sizes must agree before the loop uses one index for both vectors.
    ASSERT_EQ(events.size(), expected.size()) << "an element without a binding queues nothing";
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i], expected[i]) << "event " << i;
}

TEST_F(NewInputGameControllerTest, TheProfilesBindTheirElementsToTheButtonNumbers)
{
    struct Case
    {
        GCProfileKind profile;
        bool thumbstickButtons;
        // The expected number of bound elements; a pad or a stick counts as one, although it has
        // two axes.
        size_t bindings;
    };
    // Basic: six buttons and the pad; extended: those, two triggers and two sticks, and the thumbstick
    // buttons when the profile has them.
    const Case cases[] = {{GCProfileKind::Basic, false, 7}, {GCProfileKind::Extended, false, 11},
                          {GCProfileKind::Extended, true, 13}, {GCProfileKind::None, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "profile " << int(c.profile) << " thumbstick buttons " << c.thumbstickButtons);
        GCController& controller = GCController::Connect(c.profile, "A");
        // Has to be set before Initialize, which is where an already connected controller gets its
        // bindings.
        controller.SetHasThumbstickButtons(c.thumbstickButtons);
        ::NewInputBackend module;
        // Each case has its own module and back end, so device ids and event ids start afresh.
        iphone::NewInput::NewInputBackend backend(module, TestPlatform());
        backend.Initialize();
        // A controller without any profile is still registered as a device; it just has no
        // elements.
        ASSERT_EQ(backend.GetControllerEntries().size(), 1u);
        const iphone::NewInput::ControllerEntry& entry = backend.GetControllerEntries().begin()->second;
        EXPECT_EQ(entry.elements.size(), c.bindings);
        if (c.thumbstickButtons)
        {
            GCExtendedGamepad& pad = *controller.extendedGamepad();
            pad.rightThumbstickButton()->Set(1.0f);
            controller.ReportValueChanged(*pad.rightThumbstickButton());
            const std::vector<Bytes> events = NewInputTest::Drain(module);
            ASSERT_EQ(events.size(), 1u);
            // The right thumbstick button is number 5, so the mask is 32 with no other bit set.
            EXPECT_EQ(NewInputTest::Read<uint32_t>(events[0].data(), 24), 1u << 5);
        }
        // The controller would outlive this case, and the next back end would then find two
        // entries instead of one.
        GCController::DisconnectAll();
    }
}

TEST_F(NewInputGameControllerTest, APausePressIsAPressAndAReleaseAtOnce)
{
    GCController& controller = GCController::Connect(GCProfileKind::Basic, "A");
    Start();
    // One call gives both events: bit 14 with value 1, then a state with everything back at rest.
    controller.PressPause();
    const float rest[4] = {0, 0, 0, 0};
    const std::vector<Bytes> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], ControllerBytes(1, 1, 1u << 14, {{14, 1.0f}}, rest));
    EXPECT_EQ(events[1], ControllerBytes(1, 2, 0, {}, rest));
}

TEST_F(NewInputGameControllerTest, WithoutTheFrameworkThereAreNoControllers)
{
    // Switched off before the back end starts. Neither the controller already connected nor the
    // one connected afterwards gets an entry, and the accelerometer takes id 1.
    SetGameControllerFrameworkPresent(false);
    GCController::Connect(GCProfileKind::Extended, "A");
    iphone::NewInput::NewInputBackend& backend = Start();
    GCController::Connect(GCProfileKind::Extended, "B");
    EXPECT_TRUE(backend.GetControllerEntries().empty());
    EXPECT_STREQ(Parsed(1)["type"].GetString(), "Accelerometer");
    SetGameControllerFrameworkPresent(true);
}

TEST_F(NewInputGameControllerTest, OnlyTheControllerFormatMakesADeviceState)
{
    iphone::NewInput::GameControllerEvent event;
    EXPECT_FALSE(iphone::NewInput::CreateDeviceState(InputFourCC('K', 'E', 'Y', 'S'), 3, event));
    // The log shows the code in decimal with the first letter in the highest byte: 'KEYS' is
    // 0x4B455953, which is 1262836051.
    EXPECT_TRUE(m_Log.HasEntryContaining("Unknown device state: 1262836051"));
    // A refused format leaves the event's size at zero.
    EXPECT_EQ(event.header.size, 0u);
    ASSERT_TRUE(iphone::NewInput::CreateDeviceState(kIGC, 3, event));
    EXPECT_EQ(event.header.size, 108u);
    EXPECT_EQ(event.header.deviceId, 3u);
    EXPECT_EQ(event.header.format, kIGC);
}

TEST_F(NewInputGameControllerTest, ShutdownLeavesTheConnectedControllersWithoutHandlers)
{
    GCController& controller = GCController::Connect(GCProfileKind::Extended, "A");
    iphone::NewInput::NewInputBackend& backend = Start();
    backend.ShutdownGameControllers();
    // The controller outlives the back end's use of it, so the shutdown has to take back both the
    // pause handler and the profile's change handler.
    EXPECT_FALSE(controller.controllerPausedHandler());
    EXPECT_FALSE(controller.extendedGamepad()->extendedValueChangedHandler);
    // No observer: a new controller is not registered.
    GCController::Connect(GCProfileKind::Basic, "B");
    // The one entry left is A's: this shutdown does not empty the entries, and B adds none.
    EXPECT_EQ(backend.GetControllerEntries().size(), 1u);
}
