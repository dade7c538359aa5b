#pragma once
// The base of a device's asynchronous GPU readback record: callers read the status word while the
// device (or the threaded client's wrapper) carries a request out. GfxDevice::CreateAsyncReadbackData
// makes one under the device's memory label and DeleteAsyncReadbackData destroys it.
//
// Threads: made, requested and destroyed on the thread that calls the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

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
    // Where the device copies the bytes when the request completes; the owner's memory, set before
    // the request is made and kept until the record is deleted or requested again.
    uint32_t m_DestinationSize = 0;
    void* m_Destination = nullptr;
};

enum class AsyncReadbackSourceKind : int32_t
{
    Buffer = 0,
    Texture = 1,
};

// One readback: a byte range of a compute buffer, or a region of one mip of a texture read in a
// destination graphics format (rows of width pixels, height rows per slice, depth slices, tightly
// packed). The caller has validated it; the device refuses only what it cannot read.
struct AsyncReadbackRequest
{
    AsyncReadbackSourceKind kind = AsyncReadbackSourceKind::Buffer;
    int32_t mipIndex = 0;
    ComputeBufferID* buffer = nullptr;
    TextureID texture;
    int32_t graphicsFormat = 0;
    uint32_t offset = 0; // buffer: first byte
    uint32_t size = 0;   // bytes to read
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
};
static_assert(sizeof(AsyncReadbackRequest) == 56, "the threaded command stream copies 56 bytes");
