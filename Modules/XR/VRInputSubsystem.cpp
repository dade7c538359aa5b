/*
 * Keeps a record of each device, mirrors the records into the input registry when its enabled flag
 * changes, and answers device commands. Commands do not consult the records: recentering goes to
 * the provider's table, and any other code goes to the haptics table, which must know the device.
 * SendDeviceCommand makes that check before SendHapticCommand relies on it.
 */
#include "Modules/XR/VRInputSubsystem.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>

namespace VRInputSubsystemCpp
{
constinit RuntimeStatic<VRInputSubsystem> s_Subsystem(kMemVR);

// Each code packs its characters with the first in the top byte, so "XHC0" becomes 0x58484330.
constexpr uint32_t kCapabilitiesCode = XRCommandCode("XHC0");
constexpr uint32_t kImpulseCode = XRCommandCode("XHI0");
constexpr uint32_t kStateCode = XRCommandCode("XHS0");
constexpr uint32_t kStopCode = XRCommandCode("XHST");
constexpr uint32_t kBufferCode = XRCommandCode("XHU0");
constexpr uint32_t kRecenterCode = XRCommandCode("XRC0");

XRDeviceCommandResult Answer(bool handled)
{
    return handled ? XRDeviceCommandResult::Handled : XRDeviceCommandResult::Refused;
}
} // namespace VRInputSubsystemCpp

VRInputSubsystem::~VRInputSubsystem()
{
    // Records are freed only here, with the label they were allocated under.
    for (DeviceRecord* record : m_Devices)
        QUARN_DELETE(record, kMemVR);
}

void VRInputSubsystem::AddDevice(uint32_t deviceId, const QuarnXRInputDeviceDefinition& definition)
{
    // Each record has its own allocation, so the definition pointers given out by FindDevice and
    // SyncConnectionState stay valid when the array grows. The registry is not told here.
    m_Devices.push_back(QUARN_NEW_ARGS(DeviceRecord, kMemVR, DeviceRecord{deviceId, definition}));
}

void VRInputSubsystem::SyncConnectionState()
{
    XRInputSubsystemRegistry& registry = GetXRInputSubsystemRegistry();
    const bool enabled = registry.IsEnabled();
    // The state starts as true, so a first call with the registry enabled changes nothing; only a
    // flip of the flag gets past this line.
    if (enabled == m_ConnectionState)
        return;
    for (const DeviceRecord* record : m_Devices)
    {
        if (enabled)
            registry.AddDevice(record->m_DeviceId, &record->m_Definition);
        else
            registry.RemoveDevice(record->m_DeviceId);
    }
    m_ConnectionState = enabled;
}

dynamic_array<uint32_t> VRInputSubsystem::ListDevices() const
{
    dynamic_array<uint32_t> ids(kMemDynamicArray);
    for (const DeviceRecord* record : m_Devices)
        ids.push_back(record->m_DeviceId);
    return ids;
}

// Returns null for an unknown ID; if an ID was added twice, the first record wins.
const QuarnXRInputDeviceDefinition* VRInputSubsystem::FindDevice(uint32_t deviceId) const
{
    for (const DeviceRecord* record : m_Devices)
        if (record->m_DeviceId == deviceId)
            return &record->m_Definition;
    return nullptr;
}

XRDeviceCommandResult VRInputSubsystem::SendDeviceCommand(uint32_t deviceId, uint32_t code, void* buffer, uint32_t size)
{
    using namespace VRInputSubsystemCpp;
    // Tested before the haptics check, so a device without haptics can still be recentered. The ID
    // is passed on without a lookup.
    if (code == kRecenterCode)
    {
        if (m_Provider == nullptr || m_Provider->m_Entries[XRInputProviderTable::kRecenterEntry] == nullptr)
            return XRDeviceCommandResult::Refused;
        m_Provider->m_Entries[XRInputProviderTable::kRecenterEntry](XRInputProviderTable::kRecenterRequest, deviceId);
        return XRDeviceCommandResult::Handled;
    }
    if (m_Haptics == nullptr || m_Haptics->FindDevice(deviceId) == nullptr)
        return XRDeviceCommandResult::Refused;
    return SendHapticCommand(deviceId, code, buffer, size);
}

XRDeviceCommandResult VRInputSubsystem::SendHapticCommand(uint32_t deviceId, uint32_t code, void* buffer, uint32_t size)
{
    using namespace VRInputSubsystemCpp;
    // The dereference depends on the caller having found this device in a non-null haptics table.
    const XRHapticDevice& device = *m_Haptics->FindDevice(deviceId);
    // Stop needs no buffer, so buffer and size are ignored.
    if (code == kStopCode)
    {
        m_Haptics->Stop(deviceId);
        return XRDeviceCommandResult::Handled;
    }
    // The size must match exactly: an impulse takes 12 bytes, and one sent with 16 matches no
    // branch and ends at the final Refused.
    auto sized = [&](size_t expected) { return buffer != nullptr && size == expected; };
    if (code == kCapabilitiesCode && sized(XRHapticDevice::kCapabilitiesSize))
    {
        uint8_t* out = static_cast<uint8_t*>(buffer);
        if (!m_Haptics->GetCapabilities(deviceId, out))
            return XRDeviceCommandResult::Refused;
        // Written after GetCapabilities has succeeded, so the subsystem's own limit of 4096
        // replaces whatever bytes 12 to 15 held.
        std::memcpy(out + kMaxBufferSizeOffset, &kMaxHapticBufferSize, sizeof(kMaxHapticBufferSize));
        return XRDeviceCommandResult::Handled;
    }
    if (code == kImpulseCode && sized(sizeof(XRHapticImpulseCommand)))
    {
        // A device whose capability byte is zero is refused before the haptics table is asked to
        // send anything.
        if (device.m_Capabilities[XRHapticDevice::kImpulseCapability] == 0)
            return XRDeviceCommandResult::Refused;
        const XRHapticImpulseCommand& impulse = *static_cast<const XRHapticImpulseCommand*>(buffer);
        return Answer(m_Haptics->SendImpulse(deviceId, impulse.m_Channel, impulse.m_Amplitude, impulse.m_Duration));
    }
    if (code == kStateCode && sized(sizeof(XRHapticStateCommand)))
    {
        XRHapticStateCommand& state = *static_cast<XRHapticStateCommand*>(buffer);
        return Answer(m_Haptics->GetState(deviceId, state.m_Channel, state.m_Queued, state.m_Position));
    }
    if (code == kBufferCode && sized(sizeof(XRHapticBufferCommand)))
    {
        if (device.m_Capabilities[XRHapticDevice::kBufferCapability] == 0)
            return XRDeviceCommandResult::Refused;
        const XRHapticBufferCommand& command = *static_cast<const XRHapticBufferCommand*>(buffer);
        // The command is full size whatever length it carries, so m_Length needs its own check
        // against m_Bytes: 4096 passes, 4097 is answered with BufferTooLarge.
        if (command.m_Length > XRHapticBufferCommand::kMaxLength)
            return XRDeviceCommandResult::BufferTooLarge;
        return Answer(m_Haptics->SendBuffer(deviceId, command.m_Channel, command.m_Bytes, command.m_Length));
    }
    // Reached by unknown codes and by known ones with a null buffer or the wrong size.
    return XRDeviceCommandResult::Refused;
}

VRInputSubsystem& GetVRInputSubsystem()
{
    return *VRInputSubsystemCpp::s_Subsystem;
}
