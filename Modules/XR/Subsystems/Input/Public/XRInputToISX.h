#pragma once
// The XR input listener that publishes XR devices to the experimental input system's native back end:
// one input device per connected XR device (by XR device id and serial), described as JSON with the XR
// definition as its "capabilities" text, and a state event each time the device's state bytes change.
// It acts only while the player setting "enableNativePlatformBackendsForNewInputSystem" is on. Main
// thread, inside the XR update steps.
#include "Modules/NewInput/NewInputBackend.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"

#include <cstdint>

namespace XRToISXCode
{
constexpr uint32_t kStateFormat = InputFourCC('X', 'R', 'S', '0');
constexpr uint32_t kQueryRequiresInputBridge = InputFourCC('Q', 'R', 'I', 'B');
constexpr uint32_t kSync = InputFourCC('S', 'Y', 'N', 'C');
} // namespace XRToISXCode

// The capabilities JSON of a device's definition and the description text around it.
core::string BuildXRCapabilitiesJSON(const QuarnXRInputDeviceDefinition& definition);
core::string BuildXRInputDeviceDescription(const QuarnXRInputDeviceDefinition& definition);

// One XR device as an input device of the back end; removes it again when destroyed.
class XRToISXDevice final : public InputDeviceCallbacks
{
public:
    XRToISXDevice(NewInputBackend& backend, const XRInputDevice& device);
    ~XRToISXDevice() override;
    XRToISXDevice(const XRToISXDevice&) = delete;
    XRToISXDevice& operator=(const XRToISXDevice&) = delete;

    int64_t ExecuteCommand(uint32_t command, void* buffer, int32_t size) override;
    void Poll() override {}
    bool WantsPolling() override { return false; }

    // Queues the state when its bytes differ from those last sent and its size is the one registered.
    void SendStateIfChanged();

    uint64_t GetInputDeviceId() const { return m_InputDeviceId; }
    uint64_t GetXRDeviceId() const { return m_XRDeviceId; }
    const core::string& GetSerial() const { return m_Serial; }
    const dynamic_array<uint8_t>& GetStateEvent() const { return m_StateEvent; }

private:
    NewInputBackend& m_Backend;
    uint64_t m_InputDeviceId = 0; // 0 when the back end refused the registration
    uint64_t m_XRDeviceId = 0;
    dynamic_array<uint8_t> m_StateEvent{kMemVR};
    core::string m_Serial{kMemVR};
};

class XRInputToISX final : public IXRInputSubsystemListener
{
public:
    // Whether the bridge acts; reads the player setting by default.
    using EnabledQuery = bool (*)();
    static bool IsEnabledBySettings();

    explicit XRInputToISX(NewInputBackend& backend = GetNewInputBackend(), EnabledQuery enabled = &IsEnabledBySettings);
    ~XRInputToISX() override;

    void OnReset() override {}
    void OnDeviceConnected(XRInputDevice* device) override;
    void OnDeviceDisconnected(XRInputDevice* device) override;
    // Both update points of a frame send the states that changed.
    void OnUpdate(XRInputUpdateType updateType) override;

    const dynamic_array<XRToISXDevice*>& GetDevices() const { return m_Devices; }

private:
    size_t Find(const XRInputDevice& device) const;

    NewInputBackend& m_Backend;
    EnabledQuery m_Enabled;
    dynamic_array<XRToISXDevice*> m_Devices{kMemVR};
};
