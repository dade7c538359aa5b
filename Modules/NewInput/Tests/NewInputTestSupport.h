#pragma once
// Events built and read back for the back end's tests.
#include "Modules/NewInput/NewInputBackend.h"

#include <cstring>
#include <vector>

namespace NewInputTest
{
template <class T> T Read(const uint8_t* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

template <class T> void Write(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

// An event of the type and total size whose bytes after the header count up from 0.
inline std::vector<uint8_t> MakeEvent(uint32_t type, uint16_t size, uint16_t deviceId = 1, double time = 2.5)
{
    std::vector<uint8_t> event(size < InputEventLayout::kHeaderSize ? InputEventLayout::kHeaderSize : size, 0);
    Write(event, InputEventLayout::kTypeOffset, type);
    Write(event, InputEventLayout::kSizeOffset, size);
    Write(event, InputEventLayout::kDeviceIdOffset, deviceId);
    Write(event, InputEventLayout::kTimeOffset, time);
    for (size_t i = InputEventLayout::kHeaderSize; i < event.size(); ++i)
        event[i] = uint8_t(i - InputEventLayout::kHeaderSize);
    return event;
}

// Every event the back end holds, copied out in reading order.
inline std::vector<std::vector<uint8_t>> Drain(NewInputBackend& backend)
{
    std::vector<std::vector<uint8_t>> events;
    backend.ReadEvents(
        [](void* userData, const uint8_t* event) {
            const uint16_t size = Read<uint16_t>(event, InputEventLayout::kSizeOffset);
            static_cast<std::vector<std::vector<uint8_t>>*>(userData)->emplace_back(event, event + size);
        },
        &events);
    return events;
}
} // namespace NewInputTest
