#pragma once
// The XR input subsystem: the devices its provider reported, their connection to the engine's
// XR input registry, and the device commands (haptics by four-character code, recentering)
// that scripts and the input layer send to a device. One object, made on first use. Main thread.
#include "Modules/XR/XRHaptics.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"

#include <cstdint>

// The provider's command table: entries set by the XR module, any of them may be null.
struct XRInputProviderTable
{
    using Command = void (*)(int32_t request, uint32_t deviceId);
    static constexpr size_t kEntryCount = 32;
    static constexpr size_t kRecenterEntry = 30;
    static constexpr int32_t kRecenterRequest = 15;
    Command m_Entries[kEntryCount] = {};
};

// A device command's answer.
enum class XRDeviceCommandResult : int32_t
{
    Handled = 0,
    Refused = 1,
    BufferTooLarge = 2,
};

// Device command codes: four characters read as a big-endian 32-bit number.
constexpr uint32_t XRCommandCode(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

struct XRHapticImpulseCommand
{
    uint32_t m_Channel;
    float m_Amplitude;
    float m_Duration;
};

struct XRHapticStateCommand
{
    uint32_t m_Channel;
    uint32_t m_Queued;
    uint32_t m_Position;
};

struct XRHapticBufferCommand
{
    static constexpr uint32_t kMaxLength = 4096;
    uint32_t m_Channel;
    uint32_t m_Length;
    uint8_t m_Bytes[kMaxLength];
};

class alignas(16) VRInputSubsystem
{
public:
    // The largest haptic buffer a device takes, written into the capabilities' word at offset 12.
    static constexpr uint32_t kMaxHapticBufferSize = 4096;
    static constexpr size_t kMaxBufferSizeOffset = 12;

    VRInputSubsystem() = default;
    virtual ~VRInputSubsystem();
    VRInputSubsystem(const VRInputSubsystem&) = delete;
    VRInputSubsystem& operator=(const VRInputSubsystem&) = delete;

    // When the registry's enabled flag differs from the last one seen, every device is added to the
    // registry (enabled) or removed from it (disabled).
    virtual void SyncConnectionState();
    virtual XRDeviceCommandResult SendDeviceCommand(uint32_t deviceId, uint32_t code, void* buffer, uint32_t size);
    virtual const QuarnXRInputDeviceDefinition* GetDevice(uint32_t deviceId) const { return FindDevice(deviceId); }
    // The IDs of the devices, in the order they were added.
    virtual dynamic_array<uint32_t> ListDevices() const;
    virtual const QuarnXRInputDeviceDefinition* FindDevice(uint32_t deviceId) const;

    // The subsystem keeps its own copy of the definition.
    void AddDevice(uint32_t deviceId, const QuarnXRInputDeviceDefinition& definition);
    void SetHaptics(XRHapticsTable* haptics) { m_Haptics = haptics; }
    void SetProviderTable(const XRInputProviderTable* table) { m_Provider = table; }
    bool GetConnectionState() const { return m_ConnectionState; }

private:
    struct DeviceRecord
    {
        uint32_t m_DeviceId;
        QuarnXRInputDeviceDefinition m_Definition;
    };
    XRDeviceCommandResult SendHapticCommand(uint32_t deviceId, uint32_t code, void* buffer, uint32_t size);

    bool m_ConnectionState = true;
    dynamic_array<DeviceRecord*> m_Devices{kMemVR};
    XRHapticsTable* m_Haptics = nullptr;
    const XRInputProviderTable* m_Provider = nullptr;
};

VRInputSubsystem& GetVRInputSubsystem();
