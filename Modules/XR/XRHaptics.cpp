/*
 * Sends haptic requests to one channel of one device, either through the provider's impulse
 * function or as 8-bit samples left in the channel's buffer. SendImpulse and SendBuffer find their
 * target through FindChannel, and whichever fills the buffer also sets the queued count and
 * rewinds the position. GetState reads those two numbers back, and Stop may zero them.
 */
#include "Modules/XR/XRHaptics.h"

#include <cstring>

// The device is written even when the channel is out of range, so callers test the returned
// pointer. A non-null result means the device is non-null too, which SendImpulse relies on when it
// reads m_NativeId.
XRHapticChannel* XRHapticsTable::FindChannel(uint32_t deviceId, uint32_t channel, XRHapticDevice*& device)
{
    device = FindDevice(deviceId);
    if (device == nullptr || channel >= device->m_Channels.size())
        return nullptr;
    return &device->m_Channels[channel];
}

bool XRHapticsTable::SendImpulse(uint32_t deviceId, uint32_t channel, float amplitude, float duration)
{
    if (amplitude < 0.0f || duration < 0.0f)
        return false;
    XRHapticDevice* device = nullptr;
    XRHapticChannel* target = FindChannel(deviceId, channel, device);
    if (target == nullptr || m_Provider == nullptr)
        return false;
    // The provider's answer is final: a false is passed on without trying the buffer, and the
    // channel's samples, count and position stay as they were.
    if (m_Provider->m_Impulse != nullptr)
        return m_Provider->m_Impulse(device->m_NativeId, channel, amplitude, duration);
    if (!m_Provider->m_BufferedHaptics || m_Provider->m_BufferFormat == nullptr)
        return false;
    uint32_t sampleRate = 0;
    if (!m_Provider->m_BufferFormat(device->m_NativeId, channel, sampleRate))
        return false;
    // The fraction is dropped: 1000 samples per second for 0.25 s give 250 samples. A duration
    // shorter than one sample gives 0, which empties the queue and still returns true.
    const uint32_t length = static_cast<uint32_t>(static_cast<float>(sampleRate) * duration);
    // Truncated as well, so an amplitude of 0.5 becomes 127.
    const uint8_t value = static_cast<uint8_t>(amplitude * 255.0f);
    target->m_Samples.resize_uninitialized(length);
    if (length > 0)
        std::memset(target->m_Samples.data(), value, length);
    target->m_Queued = length;
    target->m_Position = 0;
    return true;
}

bool XRHapticsTable::SendBuffer(uint32_t deviceId, uint32_t channel, const uint8_t* bytes, uint32_t length)
{
    // An empty buffer is refused before the channel is touched, so it can't be used to silence
    // one.
    if (bytes == nullptr || length == 0)
        return false;
    XRHapticDevice* device = nullptr;
    XRHapticChannel* target = FindChannel(deviceId, channel, device);
    if (target == nullptr)
        return false;
    target->m_Samples.assign(bytes, bytes + length);
    target->m_Queued = length;
    target->m_Position = 0;
    return true;
}

bool XRHapticsTable::GetCapabilities(uint32_t deviceId, uint8_t* out)
{
    const XRHapticDevice* device = FindDevice(deviceId);
    if (device == nullptr)
        return false;
    // The caller's buffer must hold at least kCapabilitiesSize (20) bytes, since no length is
    // passed.
    std::memcpy(out, device->m_Capabilities, XRHapticDevice::kCapabilitiesSize);
    return true;
}

bool XRHapticsTable::GetState(uint32_t deviceId, uint32_t channel, uint32_t& queued, uint32_t& position)
{
    XRHapticDevice* device = nullptr;
    const XRHapticChannel* target = FindChannel(deviceId, channel, device);
    if (target == nullptr)
        return false;
    queued = target->m_Queued;
    position = target->m_Position;
    return true;
}

void XRHapticsTable::Stop(uint32_t deviceId)
{
    XRHapticDevice* device = FindDevice(deviceId);
    if (device == nullptr)
        return;
    // Has to run before m_Playing is zeroed below, as it tests the old value. Only the counters
    // are reset; the sample storage stays.
    if (device->m_ClearOnStop && device->m_Playing != 0)
        for (XRHapticChannel& channel : device->m_Channels)
        {
            channel.m_Queued = 0;
            channel.m_Position = 0;
        }
    device->m_Playing = 0;
    // The provider is told to stop even when m_Playing was already 0.
    if (m_Provider != nullptr && m_Provider->m_Stop != nullptr)
        m_Provider->m_Stop(device->m_NativeId);
}
