#pragma once
// The haptics of the XR input devices: per device its channels' sample buffers and what its
// provider can do, driven by the input subsystem's device commands. Main thread.
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// What a device's provider offers for haptics; any entry may be missing.
struct XRHapticsProvider
{
    bool (*m_Impulse)(uint32_t nativeId, uint32_t channel, float amplitude, float duration) = nullptr;
    bool m_BufferedHaptics = false;
    // Fills the channel's sample rate (samples per second).
    bool (*m_BufferFormat)(uint32_t nativeId, uint32_t channel, uint32_t& sampleRate) = nullptr;
    void (*m_Stop)(uint32_t nativeId) = nullptr;
};

struct XRHapticChannel
{
    dynamic_array<uint8_t> m_Samples{kMemVR};
    uint32_t m_Queued = 0;
    uint32_t m_Position = 0;
};

struct XRHapticDevice
{
    static constexpr size_t kCapabilitiesSize = 20;
    static constexpr size_t kImpulseCapability = 4;
    static constexpr size_t kBufferCapability = 5;

    uint32_t m_NativeId = 0;
    uint8_t m_Capabilities[kCapabilitiesSize] = {};
    bool m_ClearOnStop = false;
    dynamic_array<XRHapticChannel> m_Channels{kMemVR};
    uint32_t m_Playing = 0;
};

class XRHapticsTable
{
public:
    void AddDevice(uint32_t deviceId, const XRHapticDevice& device) { m_Devices.insert(deviceId, device); }
    XRHapticDevice* FindDevice(uint32_t deviceId) { return m_Devices.find_value(deviceId); }
    void SetProvider(const XRHapticsProvider* provider) { m_Provider = provider; }

    // Refused for a negative amplitude or duration, an unknown device or channel. The provider's
    // impulse answers when it has one; else a buffered provider gets amplitude x 255 for
    // sample rate x duration samples.
    bool SendImpulse(uint32_t deviceId, uint32_t channel, float amplitude, float duration);
    // The channel plays a copy of the bytes from their start.
    bool SendBuffer(uint32_t deviceId, uint32_t channel, const uint8_t* bytes, uint32_t length);
    bool GetCapabilities(uint32_t deviceId, uint8_t* out);
    // The channel's queued count and position.
    bool GetState(uint32_t deviceId, uint32_t channel, uint32_t& queued, uint32_t& position);
    void Stop(uint32_t deviceId);

private:
    XRHapticChannel* FindChannel(uint32_t deviceId, uint32_t channel, XRHapticDevice*& device);

    core::hash_map<uint32_t, XRHapticDevice> m_Devices;
    const XRHapticsProvider* m_Provider = nullptr;
};
