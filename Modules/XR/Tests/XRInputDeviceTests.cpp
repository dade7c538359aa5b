// Devices through the XR input registry with the tests' own subsystem: connections fanned out once
// to every listener, routing by id, the disconnected definitions kept, connection events queued and
// dropped without a script receiver, tracked nodes by role and rotation usage, and tracking
// acquired once after it is enabled.
#include "Modules/XR/Subsystems/Input/XRInputStatics.h"
#include "Modules/XR/Tests/XRTestInputSubsystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace XRInputDeviceTests
{
// The tests connect and disconnect devices through an XRTestInputSubsystem, and the process-wide
// registry passes this on to its listeners, whose records are then checked. Some listeners are
// local to a test; those from GetXRInputListeners live on between tests, so their state is drained
// or counted first. TrackingFixture has its own XRInputTracking and collects delivered events
// through an observer. Events wait in a queue until an update delivers them, so the order of
// connections and updates matters.
constexpr int32_t kButton = 1;
constexpr int32_t kAxis = 3;
constexpr int32_t kLeftHand = 2;

// A listener that records what it hears.
struct RecordingListener final : IXRInputSubsystemListener
{
    std::vector<std::string> heard;
    // AddListener calls OnDeviceConnected for devices already connected while this constructor is
    // still running. That works because heard is built before the body starts and the class is
    // final, so the overrides here are the ones called.
    RecordingListener() { GetXRInputSubsystemRegistry().AddListener(this); }
    // Leaves the registry while heard still exists; a registry entry left behind would point at a
    // destroyed listener.
    ~RecordingListener() override { GetXRInputSubsystemRegistry().RemoveListener(this); }
    void OnReset() override { heard.push_back("reset"); }
    void OnDeviceConnected(XRInputDevice* device) override { heard.push_back("+" + std::string(device->m_Name.c_str())); }
    void OnDeviceDisconnected(XRInputDevice* device) override
    {
        heard.push_back("-" + std::string(device->m_Name.c_str()));
    }
    void OnUpdate(XRInputUpdateType type) override { heard.push_back(type == XRInputUpdateType::Dynamic ? "u0" : "u1"); }
};

TEST(XRInputSubsystemRegistry, FansConnectionsOutOnceAndRoutesCommandsByTheIdsSubsystem)
{
    XRTestInputSubsystem subsystem;
    XRInputDevice& a = subsystem.AddDevice("A", kLeftHand, {{"Trigger", kAxis}});
    XRInputSubsystemRegistry& registry = GetXRInputSubsystemRegistry();
    subsystem.Connect(a);
    RecordingListener listener; // hears of the device already connected
    subsystem.Connect(a);
    XRInputDevice& b = subsystem.AddDevice("B", kLeftHand, {});
    subsystem.Connect(b);
    registry.Update(XRInputUpdateType::BeforeRender);
    registry.Reset();
    subsystem.Disconnect(a);
    subsystem.Disconnect(a);
    // The second Connect and the second Disconnect of the same device add nothing. "u1" stands for
    // the before-render update.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"+A", "+B", "u1", "reset", "-A"}));
    EXPECT_EQ(subsystem.m_Updates, 1);
    EXPECT_EQ(registry.GetDevice(b.m_DeviceId), &b);
    EXPECT_EQ(registry.GetDevice(a.m_DeviceId), &a); // still the subsystem's device
    EXPECT_EQ(registry.SendDeviceCommand(77, b.m_DeviceId, nullptr, 0), 0);
    EXPECT_EQ(subsystem.m_LastCommand, 77u);
    // The high half of an id selects the subsystem, and one past this test's index selects none,
    // so the registry answers itself. Index 3, for example, gives 0x400000000. The cast precedes
    // the shift because shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(registry.SendDeviceCommand(77, uint64_t(subsystem.GetIndex() + 1) << 32, nullptr, 0),
              kXRDeviceCommandNoSubsystem);
    // An exact count, so devices connected by earlier tests must have left the registry by now.
    ASSERT_EQ(registry.GetConnectedDeviceIds().size(), 1u);
    EXPECT_EQ(registry.GetConnectedDeviceIds()[0], b.m_DeviceId);
}

TEST(XRDisconnectedDeviceInfo, KeepsTheDefinitionOfADisconnectedDeviceUntilItReturns)
{
    XRDisconnectedDeviceInfo& info = GetXRInputListeners().disconnectedDevices;
    XRTestInputSubsystem subsystem;
    XRInputDevice& device = subsystem.AddDevice("Wand", kLeftHand, {{"Trigger", kAxis}});
    device.SetManufacturer("Maker");
    device.SetCanQueryForDeviceStateAtTime(true);
    // The list belongs to a long-lived listener and may hold devices from earlier tests, so the
    // sizes are compared with this one.
    const size_t before = info.GetDevices().size();
    subsystem.Connect(device);
    subsystem.Disconnect(device);
    ASSERT_EQ(info.GetDevices().size(), before + 1);
    // New entries go to the end, so back() is this device. Don't use the reference after the
    // reconnect below, which drops the entry.
    const QuarnXRInputDeviceDefinition& copy = *info.GetDevices().back();
    EXPECT_STREQ(copy.m_Name.c_str(), "Wand");
    EXPECT_STREQ(copy.m_Manufacturer.c_str(), "Maker");
    EXPECT_EQ(copy.m_DeviceId, device.m_DeviceId);
    // Set to true on the device but false in the copy: this flag is not carried over, unlike the
    // name, manufacturer, id and features.
    EXPECT_FALSE(copy.m_CanQueryForDeviceStateAtTime);
    ASSERT_EQ(copy.m_Features.size(), 1u);
    EXPECT_EQ(copy.m_Features[0].m_Usages[0].m_Id, XRInputUsageId("Trigger"));
    subsystem.Connect(device);
    EXPECT_EQ(info.GetDevices().size(), before);
}

TEST(XRInputDevices, QueuesOneEventPerConnectionAndDropsThemWithoutAScriptReceiver)
{
    XRInputDevices& devices = GetXRInputListeners().devices;
    devices.OnUpdate(XRInputUpdateType::Dynamic); // what earlier tests' devices left
    ASSERT_TRUE(devices.GetQueue().empty());
    XRTestInputSubsystem subsystem;
    XRInputDevice& device = subsystem.AddDevice("Pad", kLeftHand, {});
    subsystem.Connect(device);
    subsystem.Connect(device);
    // Two Connect calls but one event, since the registry ignores a device that is already
    // connected.
    ASSERT_EQ(devices.GetQueue().size(), 1u);
    EXPECT_TRUE(devices.GetQueue()[0].m_Connected);
    EXPECT_EQ(devices.GetQueue()[0].m_DeviceId, device.m_DeviceId);
    devices.OnUpdate(XRInputUpdateType::BeforeRender); // delivery waits for the dynamic update
    EXPECT_EQ(devices.GetQueue().size(), 1u);
    subsystem.Disconnect(device);
    // Both events are kept in order; the disconnection does not cancel the connection still
    // waiting before it.
    ASSERT_EQ(devices.GetQueue().size(), 2u);
    EXPECT_FALSE(devices.GetQueue()[1].m_Connected);
    // Goes through the registry this time, which shows that the queue's owner is itself one of the
    // registry's listeners.
    GetXRInputSubsystemRegistry().Update(XRInputUpdateType::Dynamic);
    EXPECT_TRUE(devices.GetQueue().empty());
}

struct TrackingFixture : testing::Test
{
    XRInputTracking tracking;
    std::vector<XRTrackingEvent> delivered;
    TrackingFixture()
    {
        // A lambda without captures converts to a plain function pointer, so the fixture travels
        // separately as the context pointer and is cast back inside.
        tracking.SetDeliveryObserver([](void* self, const XRTrackingEvent& event)
                                     { static_cast<TrackingFixture*>(self)->delivered.push_back(event); },
                                     this);
    }
};

TEST_F(TrackingFixture, GivesAHandControllerItsNodeOnlyWithTheRotationUsage)
{
    XRTestInputSubsystem subsystem;
    XRInputDevice& positioned = subsystem.AddDevice("Positioned", kLeftHand, {{"DevicePosition", 5}});
    subsystem.Connect(positioned);
    // The device has a hand's role and a position, but without the DeviceRotation usage it gets no
    // node.
    EXPECT_TRUE(tracking.GetNodes().empty());
    XRInputDevice& hand = subsystem.AddDevice("Hand", kLeftHand, {{"DevicePosition", 5}, {"DeviceRotation", 6}});
    subsystem.Connect(hand);
    subsystem.Connect(hand);
    ASSERT_EQ(tracking.GetNodes().size(), 1u);
    const XRTrackedNode& node = tracking.GetNodes()[0];
    EXPECT_EQ(node.m_Node, XRNode::LeftHand);
    EXPECT_STREQ(node.m_DisplayName.c_str(), "Hand");
    // The slots hold indices into the device's feature list, with -1 for what the device lacks:
    // position is feature 0, rotation is feature 1, and the third slot has no match.
    EXPECT_EQ(node.m_MotionFeatures[0], 0);
    EXPECT_EQ(node.m_MotionFeatures[1], 1);
    EXPECT_EQ(node.m_MotionFeatures[2], -1);
    EXPECT_EQ(node.m_IsTrackedFeature, -1);
    // The repeated Connect queued no second event, just as it made no second node.
    ASSERT_EQ(tracking.GetQueue().size(), 1u);
    EXPECT_EQ(tracking.GetQueue()[0].m_Type, XRTrackingEventType::NodeAdded);
}

TEST_F(TrackingFixture, NamesAHeadsetsEyeNodesAfterTheDevice)
{
    XRTestInputSubsystem subsystem;
    XRInputDevice& headset = subsystem.AddDevice(
        "Visor", 1, {{"LeftEyeRotation", 6}, {"RightEyeRotation", 6}, {"CenterEyeRotation", 6}, {"CameraRotation", 6},
                     {"DeviceRotation", 6}});
    subsystem.Connect(headset);
    std::vector<std::string> names;
    std::vector<int32_t> nodes;
    for (const XRTrackedNode& node : tracking.GetNodes())
    {
        names.push_back(node.m_DisplayName.c_str());
        nodes.push_back(static_cast<int32_t>(node.m_Node));
    }
    // Five rotation usages give five nodes. CenterEyeRotation and CameraRotation both map to node
    // 2 and share a display name, and neither replaces the other.
    EXPECT_EQ(nodes, (std::vector<int32_t>{0, 1, 2, 2, 3}));
    EXPECT_EQ(names, (std::vector<std::string>{"Visor - Left Eye", "Visor - Right Eye", "Visor - Center Eye",
                                               "Visor - Center Eye", "Visor - Head"}));
}

TEST_F(TrackingFixture, ANodeWithoutIsTrackedTurnsTrackedOnceAfterTrackingIsEnabled)
{
    XRTestInputSubsystem subsystem;
    XRInputDevice& hand = subsystem.AddDevice("Hand", kLeftHand, {{"DeviceRotation", 6}});
    subsystem.Connect(hand);
    tracking.OnUpdate(XRInputUpdateType::Dynamic); // not enabled: nothing, not even delivery
    EXPECT_TRUE(delivered.empty());
    // The node is made on connection, before tracking is enabled; only its tracked state has to
    // wait.
    EXPECT_FALSE(tracking.GetNodes()[0].m_Tracked);
    tracking.EnableTracking();
    tracking.OnUpdate(XRInputUpdateType::BeforeRender);
    tracking.OnUpdate(XRInputUpdateType::Dynamic);
    // Two updates ran after enabling, yet tracking is acquired only once. NodeAdded, queued at
    // connection, was not lost in the update before enabling and is delivered first.
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].m_Type, XRTrackingEventType::NodeAdded);
    EXPECT_EQ(delivered[1].m_Type, XRTrackingEventType::TrackingAcquired);
    EXPECT_EQ(delivered[1].m_Node, XRNode::LeftHand);
    EXPECT_TRUE(delivered[1].m_Tracked);
    EXPECT_TRUE(tracking.GetQueue().empty()); // delivered, no receiver: dropped
    // Emptied so that the events of the disconnection start again at index 0.
    delivered.clear();
    subsystem.Disconnect(hand);
    tracking.OnUpdate(XRInputUpdateType::Dynamic);
    ASSERT_EQ(delivered.size(), 2u);
    // The node was tracked when its device left, so the loss of tracking is reported before the
    // removal.
    EXPECT_EQ(delivered[0].m_Type, XRTrackingEventType::TrackingLost);
    EXPECT_EQ(delivered[1].m_Type, XRTrackingEventType::NodeRemoved);
    EXPECT_TRUE(tracking.GetNodes().empty());
}

TEST_F(TrackingFixture, FollowsTheIsTrackedButton)
{
    XRTestInputSubsystem subsystem;
    XRInputDevice& hand = subsystem.AddDevice("Hand", 3, {{"DeviceRotation", 6}, {"IsTracked", kButton}});
    subsystem.Connect(hand);
    tracking.EnableTracking();
    tracking.OnUpdate(XRInputUpdateType::Dynamic);
    // With an IsTracked feature the button decides: it has not been set, so enabling tracking is
    // not enough, unlike for a node without that feature.
    EXPECT_FALSE(tracking.GetNodes()[0].m_Tracked);
    // Changes the device's state only; the node follows at the next update, so each change needs
    // an update of its own to yield an event.
    XRTestInputSubsystem::SetButton(hand, "IsTracked", true);
    tracking.OnUpdate(XRInputUpdateType::Dynamic);
    XRTestInputSubsystem::SetButton(hand, "IsTracked", false);
    tracking.OnUpdate(XRInputUpdateType::Dynamic);
    // One NodeAdded from the connection, then one event for each change of the button.
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[1].m_Type, XRTrackingEventType::TrackingAcquired);
    EXPECT_EQ(delivered[1].m_Node, XRNode::RightHand);
    EXPECT_EQ(delivered[2].m_Type, XRTrackingEventType::TrackingLost);
    EXPECT_FALSE(delivered[2].m_Tracked);
}
} // namespace XRInputDeviceTests
