/*
 * Turns XR device connections into registrations with the input back end and XR state bytes into
 * its events. On connection the listener builds a bridge object, whose constructor sizes an event
 * buffer, describes the device as JSON and registers itself for commands. On updates each bridge
 * compares the live state with the copy in that buffer, so the buffer serves both as the outgoing
 * message and as the memory of what was last sent. Deleting a bridge takes its device out of the
 * back end.
 */
#include "Modules/XR/Subsystems/Input/Public/XRInputToISX.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <cstring>

namespace XRInputToISXCpp
{
// Copies the bytes, so header fields can sit at any offset without alignment. The width written is
// that of T, so the argument's type must match the field.
template <class T> void Write(uint8_t* bytes, size_t offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof(value));
}

void FillUsage(JSONWrite& writer, const void* data)
{
    const XRInputFeatureUsage& usage = *static_cast<const XRInputFeatureUsage*>(data);
    writer.TransferString(usage.m_Name, "content");
    // Ids with the top bit set read as negative numbers.
    writer.TransferSInt32(static_cast<int32_t>(usage.m_Id), "id");
}

void FillUsages(JSONWrite& writer, const void* data)
{
    const XRInputFeature& feature = *static_cast<const XRInputFeature*>(data);
    writer.BeginArrayNode();
    for (const XRInputFeatureUsage& usage : feature.m_Usages)
        writer.TransferWith(nullptr, 0, &FillUsage, &usage);
}

void FillFeature(JSONWrite& writer, const void* data)
{
    const XRInputFeature& feature = *static_cast<const XRInputFeature*>(data);
    writer.TransferString(feature.m_Name, "name");
    writer.TransferWith("usageHints", 0, &FillUsages, &feature);
    writer.TransferSInt32(feature.m_Type, "featureType");
    writer.TransferSInt32(feature.m_CustomSize, "customSize");
}

void FillFeatures(JSONWrite& writer, const void* data)
{
    // The pointer arrives as void*, so this cast must name the type that was passed to
    // TransferWith: the definition base, not the device derived from it.
    const QuarnXRInputDeviceDefinition& definition = *static_cast<const QuarnXRInputDeviceDefinition*>(data);
    writer.BeginArrayNode();
    for (const XRInputFeature& feature : definition.m_Features)
        writer.TransferWith(nullptr, 0, &FillFeature, &feature);
}

core::string Render(const JSONWrite& writer)
{
    core::string text(kMemVR);
    writer.OutputToString(text, false);
    return text;
}
} // namespace XRInputToISXCpp

using namespace XRInputToISXCpp;

core::string BuildXRCapabilitiesJSON(const QuarnXRInputDeviceDefinition& definition)
{
    JSONWrite writer;
    writer.TransferString(definition.m_Name, "deviceName");
    writer.TransferString(definition.m_Manufacturer, "manufacturer");
    writer.TransferString(definition.m_Serial, "serialNumber");
    writer.TransferSInt32(definition.m_Role, "deviceRole");
    writer.TransferUInt64(definition.m_DeviceId, "deviceId");
    writer.TransferWith("inputFeatures", 0, &FillFeatures, &definition);
    writer.TransferBool(definition.m_CanQueryForDeviceStateAtTime, "CanQueryForDeviceStateAtTime");
    return Render(writer);
}

core::string BuildXRInputDeviceDescription(const QuarnXRInputDeviceDefinition& definition)
{
    const core::string empty(kMemVR);
    JSONWrite writer;
    writer.TransferString(core::string("XRInputV1", kMemVR), "interface");
    writer.TransferString(empty, "type");
    writer.TransferString(definition.m_Name, "product");
    writer.TransferString(definition.m_Manufacturer, "manufacturer");
    writer.TransferString(definition.m_Serial, "serial");
    writer.TransferString(empty, "version");
    // The capabilities are rendered first and embedded as a string value, not as a nested object,
    // so a reader has to parse that text a second time.
    writer.TransferString(BuildXRCapabilitiesJSON(definition), "capabilities");
    return Render(writer);
}

XRToISXDevice::XRToISXDevice(NewInputBackend& backend, const XRInputDevice& device)
    : m_Backend(backend), m_XRDeviceId(device.m_DeviceId)
{
    const uint32_t stateSize = uint32_t(device.m_State.size());
    // The state part starts as zeros, which is the first comparison base: a device whose bytes are
    // all zero sends no changed state until one of them differs.
    m_StateEvent.resize_initialized(stateSize + InputEventLayout::kStateDataOffset, 0);
    Write(m_StateEvent.data(), InputEventLayout::kTypeOffset, InputEventType::kState);
    Write(m_StateEvent.data(), InputEventLayout::kSizeOffset, uint16_t(m_StateEvent.size()));
    Write(m_StateEvent.data(), InputEventLayout::kStateFormatOffset, XRToISXCode::kStateFormat);
    m_Serial = device.m_Serial;
    const core::string description = BuildXRInputDeviceDescription(device);
    // The other header fields and the serial are in place before this object is handed out as the
    // command target; the device id has to wait for the registration's answer.
    const uint16_t id = m_Backend.RegisterInputDevice(description.c_str(), this);
    m_InputDeviceId = id;
    Write(m_StateEvent.data(), InputEventLayout::kDeviceIdOffset, id);
}

XRToISXDevice::~XRToISXDevice()
{
    m_Backend.RemoveInputDevice(uint16_t(m_InputDeviceId), -1.0);
}

int64_t XRToISXDevice::ExecuteCommand(uint32_t command, void* buffer, int32_t size)
{
    if (command == XRToISXCode::kQueryRequiresInputBridge)
    {
        if (size != 1)
            return -1;
        *static_cast<uint8_t*>(buffer) = 1;
        return 1;
    }
    // Sends the buffered state again with a fresh time, whether or not it changed; the caller's
    // buffer and size are not used.
    if (command == XRToISXCode::kSync)
    {
        Write(m_StateEvent.data(), InputEventLayout::kTimeOffset, GetTimeSinceStartup());
        m_Backend.QueueInputEvent(m_StateEvent.data());
        return 1;
    }
    // Other commands go to the XR side. A negative size is turned away first because the unsigned
    // cast would make -1 into 4294967295.
    const XRInputSubsystemRegistry* registry = GetXRInputSubsystemRegistryIfCreated();
    if (registry == nullptr || size < 0)
        return -1;
    return registry->SendDeviceCommand(command, m_XRDeviceId, buffer, uint32_t(size)) == 0 ? 1 : -1;
}

void XRToISXDevice::SendStateIfChanged()
{
    // The device is looked up by id on each call instead of through a kept pointer, so one that
    // has left the registry simply sends nothing.
    const XRInputSubsystemRegistry* registry = GetXRInputSubsystemRegistryIfCreated();
    const XRInputDevice* device = registry != nullptr ? registry->GetDevice(m_XRDeviceId) : nullptr;
    if (device == nullptr)
        return;
    const size_t registered = m_StateEvent.size() - InputEventLayout::kStateDataOffset;
    if (device->m_State.size() != registered)
        return;
    uint8_t* state = m_StateEvent.data() + InputEventLayout::kStateDataOffset;
    if (registered == 0 || std::memcmp(state, device->m_State.data(), registered) == 0)
        return;
    // The time is written only for an event that goes out, and the copy below makes these bytes
    // the base of the next comparison.
    Write(m_StateEvent.data(), InputEventLayout::kTimeOffset, GetTimeSinceStartup());
    std::memcpy(state, device->m_State.data(), registered);
    m_Backend.QueueInputEvent(m_StateEvent.data());
}

bool XRInputToISX::IsEnabledBySettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->enableNativePlatformBackendsForNewInputSystem;
}

XRInputToISX::XRInputToISX(NewInputBackend& backend, EnabledQuery enabled) : m_Backend(backend), m_Enabled(enabled)
{
    GetXRInputSubsystemRegistry().AddListener(this);
}

XRInputToISX::~XRInputToISX()
{
    // Leaving the registry first stops callbacks before the list is torn down, and asking only for
    // an existing registry avoids creating one here. The deletes call the back end, which
    // therefore has to outlive this object.
    if (XRInputSubsystemRegistry* registry = GetXRInputSubsystemRegistryIfCreated())
        registry->RemoveListener(this);
    for (XRToISXDevice* device : m_Devices)
        QUARN_DELETE(device, kMemVR);
}

// Absence is reported as m_Devices.size(), which callers test before indexing.
size_t XRInputToISX::Find(const XRInputDevice& device) const
{
    for (size_t i = 0; i < m_Devices.size(); ++i)
        if (m_Devices[i]->GetXRDeviceId() == device.m_DeviceId && m_Devices[i]->GetSerial() == device.m_Serial)
            return i;
    return m_Devices.size();
}

void XRInputToISX::OnDeviceConnected(XRInputDevice* device)
{
    if (device == nullptr || !m_Enabled() || Find(*device) != m_Devices.size())
        return;
    m_Devices.push_back(QUARN_NEW_ARGS(XRToISXDevice, kMemVR, m_Backend, *device));
}

void XRInputToISX::OnDeviceDisconnected(XRInputDevice* device)
{
    if (device == nullptr)
        return;
    const size_t index = Find(*device);
    if (index == m_Devices.size())
        return;
    QUARN_DELETE(m_Devices[index], kMemVR);
    m_Devices.erase(m_Devices.begin() + index);
}

void XRInputToISX::OnUpdate(XRInputUpdateType)
{
    for (XRToISXDevice* device : m_Devices)
        device->SendStateIfChanged();
}
