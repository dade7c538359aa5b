#pragma once
// The base of a device's asynchronous GPU readback record: callers read the status word while the
// device (or the threaded client's wrapper) carries a request out. GfxDevice::CreateAsyncReadbackData
// makes one under the device's memory label and DeleteAsyncReadbackData destroys it.
//
// Threads: made, requested and destroyed on the thread that calls the device.
#include <cstdint>

class GfxAsyncReadbackData
{
public:
    // No request made, or the last one failed.
    static constexpr int32_t kStatusIdle = 0x7FFFFFFF;
    static constexpr int32_t kStatusDone = 0;
    static constexpr int32_t kStatusPending = 1;

    virtual ~GfxAsyncReadbackData();

    int32_t m_Status = kStatusIdle;
};
