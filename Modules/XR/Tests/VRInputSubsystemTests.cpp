// The input subsystem's device commands against a haptics table with one device, its connection
// to the input device registry, and the descriptors plug-ins register.
#include "Modules/XR/VRInputSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace VRInputSubsystemTests
{
// The haptics tests build a HapticDevice, which wires a provider, a haptics table and a command
// table to one VRInputSubsystem, then send four-character commands and read the channels back.
// What the provider functions receive goes to the shared s_Log, which the fixture clears when
// made. The registry test works on the process-wide registry and has to undo what it adds. The
// descriptor tests fill registries of their own, apart from the last, which fetches the plug-in
// table by its two-part id.
constexpr uint32_t kDevice = 7;
// Differs from kDevice so a test can tell which id reached the provider: Stop logs 70, Recenter
// logs 7.
constexpr uint32_t kNativeId = 70;
constexpr uint32_t kSampleRate = 320;

// Kept at namespace scope because the provider's function pointers carry no context argument that
// could lead back to a fixture.
struct ProviderLog
{
    std::vector<uint32_t> stops;
    std::vector<uint32_t> recentered;
};
ProviderLog s_Log;

// Gives the same rate whatever it is asked about, so the expected sample counts depend on the
// duration alone.
bool BufferFormat(uint32_t, uint32_t, uint32_t& sampleRate)
{
    sampleRate = kSampleRate;
    return true;
}
void Stop(uint32_t nativeId)
{
    s_Log.stops.push_back(nativeId);
}
// Logs only the recentre request; a call with another request code leaves the list empty and fails
// the comparison in the stop test.
void Recenter(int32_t request, uint32_t deviceId)
{
    if (request == XRInputProviderTable::kRecenterRequest)
        s_Log.recentered.push_back(deviceId);
}

// A device with two channels, impulses and buffers allowed, on a buffered provider at 320 Hz.
struct HapticDevice
{
    // The table and the subsystem are given pointers to members declared above them. Members are
    // destroyed in reverse order, so the subsystem goes first and the provider last; keep this
    // order.
    XRHapticsProvider provider;
    XRHapticsTable table;
    XRInputProviderTable commands;
    VRInputSubsystem subsystem;

    HapticDevice()
    {
        // The log outlives each fixture, and the tests compare whole vectors, so entries from an
        // earlier test would break them.
        s_Log = {};
        provider.m_BufferedHaptics = true;
        provider.m_BufferFormat = &BufferFormat;
        provider.m_Stop = &Stop;
        XRHapticDevice device;
        device.m_NativeId = kNativeId;
        device.m_Capabilities[XRHapticDevice::kImpulseCapability] = 1;
        device.m_Capabilities[XRHapticDevice::kBufferCapability] = 1;
        // Must agree with the two channels made below; the capabilities case reads this value back
        // from byte 0 of the answer.
        device.m_Capabilities[0] = 2;
        device.m_ClearOnStop = true;
        device.m_Channels.resize_initialized(2);
        // This local ends with the constructor. Tests that change or inspect the device go through
        // FindDevice to reach the table's entry.
        table.AddDevice(kDevice, device);
        table.SetProvider(&provider);
        subsystem.SetHaptics(&table);
        commands.m_Entries[XRInputProviderTable::kRecenterEntry] = &Recenter;
        subsystem.SetProviderTable(&commands);
    }
    // The device must still be in the table and index must be 0 or 1, as nothing is checked here.
    const XRHapticChannel& Channel(uint32_t index) { return table.FindDevice(kDevice)->m_Channels[index]; }
};

// The fill covers the whole byte array whatever length says, so a test can claim 5000 bytes
// without writing out of bounds.
XRHapticBufferCommand MakeBuffer(uint32_t channel, uint32_t length, uint8_t value)
{
    XRHapticBufferCommand command{};
    command.m_Channel = channel;
    command.m_Length = length;
    std::memset(command.m_Bytes, value, sizeof(command.m_Bytes));
    return command;
}
} // namespace VRInputSubsystemTests

TEST(VRInputSubsystem, AnswersEachDeviceCommandAsItsCodeAndSizeAsk)
{
    using namespace VRInputSubsystemTests;
    struct Case
    {
        const char* name;
        uint32_t device;
        uint32_t code;
        int kind; // 0 impulse, 1 buffer of 5000, 2 buffer of 4096, 3 capabilities, 4 no buffer
        uint32_t size;
        XRDeviceCommandResult answer;
    };
    // Refused rows differ from an accepted one in a single respect: the claimed length, the size
    // argument, the device id, the pointer or the code. An over-long buffer of the right command
    // size has its own answer, BufferTooLarge, while the other bad rows get Refused. The row
    // without a buffer passes the correct size, so the size check alone cannot catch it.
    const Case cases[] = {
        {"buffer too long", kDevice, XRCommandCode("XHU0"), 1, sizeof(XRHapticBufferCommand),
         XRDeviceCommandResult::BufferTooLarge},
        {"full buffer", kDevice, XRCommandCode("XHU0"), 2, sizeof(XRHapticBufferCommand), XRDeviceCommandResult::Handled},
        {"buffer, wrong size", kDevice, XRCommandCode("XHU0"), 2, 4100, XRDeviceCommandResult::Refused},
        {"impulse", kDevice, XRCommandCode("XHI0"), 0, sizeof(XRHapticImpulseCommand), XRDeviceCommandResult::Handled},
        {"impulse, wrong size", kDevice, XRCommandCode("XHI0"), 0, 8, XRDeviceCommandResult::Refused},
        {"impulse, missing device", 99, XRCommandCode("XHI0"), 0, sizeof(XRHapticImpulseCommand),
         XRDeviceCommandResult::Refused},
        {"impulse, no buffer", kDevice, XRCommandCode("XHI0"), 4, sizeof(XRHapticImpulseCommand),
         XRDeviceCommandResult::Refused},
        {"capabilities", kDevice, XRCommandCode("XHC0"), 3, 20, XRDeviceCommandResult::Handled},
        {"capabilities, wrong size", kDevice, XRCommandCode("XHC0"), 3, 16, XRDeviceCommandResult::Refused},
        {"unknown code", kDevice, XRCommandCode("XHZ9"), 3, 20, XRDeviceCommandResult::Refused},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so samples queued by one accepted command cannot satisfy or
        // spoil the checks of the next.
        HapticDevice fixture;
        // The impulse goes to channel 1 and the buffer to channel 0, so a command that lands on
        // the wrong channel is noticed.
        XRHapticImpulseCommand impulse{1, 0.5f, 0.1f};
        XRHapticBufferCommand buffer = MakeBuffer(0, c.kind == 1 ? 5000 : 4096, 9);
        uint8_t capabilities[20] = {};
        void* data = c.kind == 0 ? static_cast<void*>(&impulse)
                     : c.kind == 3 ? static_cast<void*>(capabilities)
                     : c.kind == 4 ? nullptr
                                   : static_cast<void*>(&buffer);
        EXPECT_EQ(fixture.subsystem.SendDeviceCommand(c.device, c.code, data, c.size), c.answer);

        // Rows that are not handled take the else branches below: a refusal must also have queued
        // nothing on either channel.
        const bool handled = c.answer == XRDeviceCommandResult::Handled;
        const XRHapticChannel& first = fixture.Channel(0);
        const XRHapticChannel& second = fixture.Channel(1);
        if (c.kind == 2 && handled)
        {
            ASSERT_EQ(first.m_Samples.size(), 4096u);
            EXPECT_EQ(first.m_Queued, 4096u);
            // The last sample shows that the copy ran to the full length, not merely that the
            // array was sized for it.
            EXPECT_EQ(first.m_Samples[4095], 9);
        }
        else
            EXPECT_EQ(first.m_Queued, 0u);
        if (c.kind == 0 && handled)
        {
            // 320 Hz x 0.1 s of 0.5 x 255.
            ASSERT_EQ(second.m_Samples.size(), 32u);
            EXPECT_EQ(second.m_Queued, 32u);
            EXPECT_EQ(second.m_Position, 0u);
            // 0.5 x 255 is 127.5, and the fraction is dropped, so each sample is 127 and not 128.
            for (uint8_t sample : second.m_Samples)
                EXPECT_EQ(sample, 127);
        }
        else
            EXPECT_EQ(second.m_Queued, 0u);
        if (c.kind == 3 && handled)
        {
            uint32_t maxSize = 0;
            // The answer is a plain byte block, so the 32-bit size is copied out; reading it
            // through a cast pointer would depend on the offset's alignment.
            std::memcpy(&maxSize, capabilities + VRInputSubsystem::kMaxBufferSizeOffset, sizeof(maxSize));
            EXPECT_EQ(maxSize, 4096u);
            EXPECT_EQ(capabilities[0], 2);
            EXPECT_EQ(capabilities[XRHapticDevice::kBufferCapability], 1);
        }
    }
}

TEST(VRInputSubsystem, RefusesHapticsTheDeviceCannotPlay)
{
    using namespace VRInputSubsystemTests;
    HapticDevice fixture;
    // A reference into the table, so clearing the flags changes the very device the subsystem
    // looks up.
    XRHapticDevice& device = *fixture.table.FindDevice(kDevice);
    device.m_Capabilities[XRHapticDevice::kImpulseCapability] = 0;
    device.m_Capabilities[XRHapticDevice::kBufferCapability] = 0;
    // Both commands are well formed, with a valid channel and the right size, which leaves the
    // cleared capabilities as the reason for the refusal.
    XRHapticImpulseCommand impulse{0, 0.5f, 0.1f};
    XRHapticBufferCommand buffer = MakeBuffer(0, 16, 1);
    EXPECT_EQ(fixture.subsystem.SendDeviceCommand(kDevice, XRCommandCode("XHI0"), &impulse, sizeof(impulse)),
              XRDeviceCommandResult::Refused);
    EXPECT_EQ(fixture.subsystem.SendDeviceCommand(kDevice, XRCommandCode("XHU0"), &buffer, sizeof(buffer)),
              XRDeviceCommandResult::Refused);
    EXPECT_EQ(fixture.Channel(0).m_Queued, 0u);

    // Bad values and channels are refused by the table itself.
    EXPECT_FALSE(fixture.table.SendImpulse(kDevice, 0, -0.1f, 0.1f));
    EXPECT_FALSE(fixture.table.SendImpulse(kDevice, 0, 0.5f, -1.0f));
    // The device has channels 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(fixture.table.SendImpulse(kDevice, 2, 0.5f, 0.1f));
    const uint8_t bytes[2] = {1, 2};
    EXPECT_FALSE(fixture.table.SendBuffer(kDevice, 0, bytes, 0));
    EXPECT_FALSE(fixture.table.SendBuffer(kDevice, 0, nullptr, 2));
    EXPECT_FALSE(fixture.table.SendBuffer(kDevice, 5, bytes, 2));
}

// The steps build on each other: the buffer gives the state query something to report and the stop
// something to clear.
TEST(VRInputSubsystem, StopsAPlayingDeviceAndReportsItsState)
{
    using namespace VRInputSubsystemTests;
    HapticDevice fixture;
    XRHapticBufferCommand buffer = MakeBuffer(1, 100, 3);
    ASSERT_EQ(fixture.subsystem.SendDeviceCommand(kDevice, XRCommandCode("XHU0"), &buffer, sizeof(buffer)),
              XRDeviceCommandResult::Handled);
    // The first field names the channel to ask about; the handler writes the queued count back
    // into the same struct, here 100.
    XRHapticStateCommand state{1, 0, 0};
    ASSERT_EQ(fixture.subsystem.SendDeviceCommand(kDevice, XRCommandCode("XHS0"), &state, sizeof(state)),
              XRDeviceCommandResult::Handled);
    EXPECT_EQ(state.m_Queued, 100u);
    // Channel 2 does not exist, and the query is refused rather than answered with zeros.
    XRHapticStateCommand beyond{2, 0, 0};
    EXPECT_EQ(fixture.subsystem.SendDeviceCommand(kDevice, XRCommandCode("XHS0"), &beyond, sizeof(beyond)),
              XRDeviceCommandResult::Refused);

    // No playback step runs in this test, so the playing state is set by hand. The stop then has
    // to reset it, empty the queue (the fixture sets m_ClearOnStop) and call the provider once
    // with the native id.
    fixture.table.FindDevice(kDevice)->m_Playing = 1;
    EXPECT_EQ(fixture.subsystem.SendDeviceCommand(kDevice, XRCommandCode("XHST"), nullptr, 0),
              XRDeviceCommandResult::Handled);
    EXPECT_EQ(fixture.Channel(1).m_Queued, 0u);
    EXPECT_EQ(fixture.table.FindDevice(kDevice)->m_Playing, 0u);
    EXPECT_EQ(s_Log.stops, std::vector<uint32_t>{kNativeId});

    EXPECT_EQ(fixture.subsystem.SendDeviceCommand(kDevice, XRCommandCode("XRC0"), nullptr, 0),
              XRDeviceCommandResult::Handled);
    EXPECT_EQ(s_Log.recentered, std::vector<uint32_t>{kDevice});
    // The subsystem holds a pointer to this table, so the change counts at once: a null entry
    // means a refusal, not a call.
    fixture.commands.m_Entries[XRInputProviderTable::kRecenterEntry] = nullptr;
    EXPECT_EQ(fixture.subsystem.SendDeviceCommand(kDevice, XRCommandCode("XRC0"), nullptr, 0),
              XRDeviceCommandResult::Refused);
}

TEST(VRInputSubsystem, RemovesEveryDeviceOnceWhenTheRegistryIsDisabled)
{
    // Shared by the whole process. The exact device counts below hold only if no earlier test has
    // left a device in it.
    XRInputSubsystemRegistry& registry = GetXRInputSubsystemRegistry();
    VRInputSubsystem subsystem;
    QuarnXRInputDeviceDefinition definition;
    definition.m_Name = "Controller";
    XRInputFeature feature;
    feature.m_Name = "trigger";
    feature.m_Usages.push_back(XRInputFeatureUsage{"Trigger", 1});
    definition.m_Features.push_back(feature);
    subsystem.AddDevice(1, definition);
    subsystem.AddDevice(2, definition);
    // The edit reaches a usage name nested inside two arrays, so the stored device stays unchanged
    // only if AddDevice copied the definition in full.
    definition.m_Features[0].m_Usages[0].m_Name = "changed after the copy";
    ASSERT_STREQ(subsystem.FindDevice(2)->m_Features[0].m_Usages[0].m_Name.c_str(), "Trigger");
    EXPECT_EQ(subsystem.GetDevice(3), nullptr);
    const dynamic_array<uint32_t> ids = subsystem.ListDevices();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 2u);

    // The other device stays in the registry throughout: only the subsystem's own leave.
    QuarnXRInputDeviceDefinition other;
    registry.AddDevice(50, &other);
    registry.SetEnabled(false);
    // SetEnabled only stores the flag; the subsystem's devices leave the registry when this call
    // notices the change.
    subsystem.SyncConnectionState();
    EXPECT_FALSE(subsystem.GetConnectionState());
    EXPECT_EQ(registry.GetDeviceCount(), 1u);
    registry.AddDevice(1, &other); // the same ID again, from elsewhere, after the removal
    // The state has not changed since the last call, so nothing may be removed. Removing on every
    // call while disabled would take out the entry just added under id 1, which belongs to someone
    // else.
    subsystem.SyncConnectionState();
    EXPECT_EQ(registry.FindDevice(1), &other);

    // The registry skips an id it already holds, so the foreign entry has to go first or the
    // subsystem's own device 1 could not come back. The count then is 3: ids 50, 1 and 2.
    registry.RemoveDevice(1);
    registry.SetEnabled(true);
    subsystem.SyncConnectionState();
    EXPECT_EQ(registry.GetDeviceCount(), 3u);
    EXPECT_EQ(registry.FindDevice(2), subsystem.FindDevice(2));
    // The registry keeps bare pointers to definitions that end with this test, so all three must
    // be taken out before it returns.
    registry.RemoveDevice(1);
    registry.RemoveDevice(2);
    registry.RemoveDevice(50);
}

TEST(XRSubsystemDescriptorRegistry, KeepsDescriptorsOfEnabledDevicesOnly)
{
    struct Case
    {
        const char* id;
        bool kept;
    };
    // The whole id is compared without regard to case: "oculusxr" matches the enabled "OculusXR",
    // but the shorter "Oculus" and the longer "OculusXR2" do not.
    const Case cases[] = {
        {"OculusXR", true},
        {"oculusxr", true},
        {"OCULUSXR", true},
        {"Oculus", false},
        {"OculusXR2", false},
        {"", false},
    };
    dynamic_array<core::string> enabled(kMemVR);
    enabled.push_back("OculusXR");
    enabled.push_back("MockHMD");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // A registry of its own for each row, so the expected size is simply 1 or 0.
        XRSubsystemDescriptorRegistry registry;
        XRSubsystemDescriptor descriptor{};
        // strncpy adds no terminator when the id fills the limit; the last byte, zeroed by the
        // initialiser and left out of the copy, provides it.
        std::strncpy(descriptor.m_Id, c.id, sizeof(descriptor.m_Id) - 1);
        EXPECT_EQ(registry.Register(descriptor, enabled), c.kept);
        EXPECT_EQ(registry.GetDescriptors().size(), c.kept ? 1u : 0u);
    }
}

TEST(XRSubsystemDescriptorRegistry, LeavesTheNewerOfTwoWithTheSameID)
{
    dynamic_array<core::string> enabled(kMemVR);
    // Lower case here and mixed case in the descriptor, so case is ignored in this direction too.
    enabled.push_back("mockhmd");
    enabled.push_back("OculusXR");
    XRSubsystemDescriptorRegistry registry;
    XRSubsystemDescriptor first{};
    std::strcpy(first.m_Id, "MockHMD");
    first.m_Data[0] = 1;
    XRSubsystemDescriptor other{};
    std::strcpy(other.m_Id, "OculusXR");
    // Same id as the first; only the first data element tells the two apart.
    XRSubsystemDescriptor second = first;
    second.m_Data[0] = 2;
    ASSERT_TRUE(registry.Register(first, enabled));
    ASSERT_TRUE(registry.Register(other, enabled));
    ASSERT_TRUE(registry.Register(second, enabled));
    const dynamic_array<XRSubsystemDescriptor>& kept = registry.GetDescriptors();
    ASSERT_EQ(kept.size(), 2u);
    // The old entry is removed and the new one goes to the end. MockHMD, OculusXR, MockHMD
    // therefore leaves OculusXR at 0 and the second MockHMD, with data 2, at 1.
    EXPECT_STREQ(kept[0].m_Id, "OculusXR");
    EXPECT_STREQ(kept[1].m_Id, "MockHMD");
    EXPECT_EQ(kept[1].m_Data[0], 2);
}

TEST(XRSubsystemDescriptorRegistry, OffersItsTableUnderItsIdentifier)
{
    // Has to come before the look-up, which finds the table by the two halves of its identifier.
    RegisterXRSubsystemInterface();
    auto* table = static_cast<XRSubsystemInterface*>(GetPluginInterfaceRegistry()->FindInterfaceByParts(
        0x3C1FEEFF22F14E65ull, 0x80CCBA4F19682DF3ull));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->RegisterDescriptor, nullptr);
    // Without an XR device module the forwarded requests reach nothing.
    table->RequestDeviceModule();
    table->RequestDeviceModuleWith(nullptr);
    // Names, categories and flags are compared as literals, so a change to these markers has to be
    // made here as well.
    const XRProfilerMarkers& markers = GetXRProfilerMarkers();
    EXPECT_STREQ(markers.m_WaitForGPU.m_Name, "XR.WaitForGPU");
    EXPECT_EQ(markers.m_WaitForGPU.m_Category, 18);
    EXPECT_STREQ(markers.m_BlitDepth.m_Name, "XR.BlitDepth");
    EXPECT_EQ(markers.m_BlitDepth.m_Category, 22);
    EXPECT_EQ(markers.m_BlitDepth.m_Flags, 8);
}
