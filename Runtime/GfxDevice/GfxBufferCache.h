#pragma once
// Keeps released graphics buffers for reuse: an acquire with a description equal to a cached
// buffer's takes it back instead of making a new one through the device. Buffers of one device;
// Clear releases what is cached. Main thread, or under the owner's lock.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;

class GfxBufferCache
{
public:
    explicit GfxBufferCache(GfxDevice& device) : m_Device(device) {}
    ~GfxBufferCache() { Clear(); }
    GfxBufferCache(const GfxBufferCache&) = delete;
    GfxBufferCache& operator=(const GfxBufferCache&) = delete;

    // A cached buffer of exactly this description, or a new one (given its storage); null when the
    // device cannot make it.
    GfxBuffer* Acquire(const GfxBufferDesc& desc);
    // Takes the buffer back for reuse; null is ignored.
    void Release(GfxBuffer* buffer);
    // Releases every cached buffer through the device.
    void Clear();
    size_t GetCachedCount() const { return m_Free.size(); }
    GfxDevice& GetDevice() const { return m_Device; }

private:
    GfxDevice& m_Device;
    dynamic_array<GfxBuffer*> m_Free{kMemGfxDevice};
};
