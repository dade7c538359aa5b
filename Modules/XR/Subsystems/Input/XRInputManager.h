#pragma once
// The XR input listener that shows XR controllers to the legacy input manager: each device with a
// suitable feature becomes a joystick named after the device, whose axes and buttons follow the
// generic button and axis usages and, for hand controllers, a fixed table of named usages. The
// generic "joystick button" keys of joystick 0 follow the union of every device's buttons. Main
// thread (the XR update step).
#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"

#include <cstdint>

class XRInputManager final : public IXRInputSubsystemListener
{
public:
    static constexpr int32_t kButtonCount = 20;
    static constexpr int32_t kAxisCount = 28;
    static constexpr uint8_t kNoButtonValue = 255;
    // The third axis: the trigger weights' clamped sum, on every mapped joystick.
    static constexpr int32_t kCombinedTriggerAxis = 2;

    struct Mapping
    {
        int32_t m_Feature = 0;
        int32_t m_Type = 0;
        int32_t m_First = 0;
        int32_t m_Second = -1;
        bool m_InvertSecond = false;
        float m_TriggerWeight = 0.0f;
    };

    struct DeviceEntry
    {
        uint64_t m_DeviceId = 0;
        XRInputDevice* m_Device = nullptr;
        dynamic_array<Mapping> m_Mappings{kMemVR};
    };

    XRInputManager();
    ~XRInputManager() override;

    void OnReset() override;
    void OnDeviceConnected(XRInputDevice* device) override;
    void OnDeviceDisconnected(XRInputDevice* device) override;
    void OnUpdate(XRInputUpdateType updateType) override;

    const dynamic_array<DeviceEntry>& GetDevices() const { return m_Devices; }

private:
    uint8_t& Slot(int32_t buffer, int32_t button) { return m_ButtonBuffers[2 * button + buffer]; }

    dynamic_array<DeviceEntry> m_Devices{kMemVR};
    // Two 20-slot buffers interleaved: slot j of buffer b at 2 * j + b; 255, 0 or 1.
    uint8_t m_ButtonBuffers[2 * kButtonCount];
    int32_t m_Current = 0;
};
