#pragma once
// A graphics buffer as the device hands it out: the description it was made from; each device
// keeps its own data behind it. Made and released only through its device, on its thread.
#include <cstddef>
#include <cstdint>

enum GfxBufferTarget : uint32_t
{
    kGfxBufferTargetVertex = 1,
    kGfxBufferTargetIndex = 2,
};

enum GfxBufferMode : uint32_t
{
    kGfxBufferModeImmutable = 0,
    kGfxBufferModeDynamic = 1, // rewritten by the CPU often, mapped for writing
    kGfxBufferModeStream = 2,  // appended to through a frame, each write past the last; begun again at 0
    kGfxBufferModeDirect = 4,  // written by the main thread in place while a worker owns the device
};

struct GfxBufferDesc
{
    uint32_t size = 0; // bytes
    uint32_t target = 0;
    uint32_t mode = 0;
    uint32_t stride = 0;
    // The compute buffer's ID (its ComputeBufferID); 0 for every other buffer and never looked up.
    uint32_t bufferID = 0;
    friend bool operator==(const GfxBufferDesc&, const GfxBufferDesc&) = default;
};

// The links of the device's list of registered buffers (GfxDevice::RegisterBuffer). Both are null
// while the buffer is in no list; an empty list's head links to itself.
struct GfxBufferListNode
{
    GfxBufferListNode* m_Prev = nullptr;
    GfxBufferListNode* m_Next = nullptr;
};

// What a threaded device client keeps with a buffer while it is mapped: its staging memory (or
// the marker of a mapping the real device made directly) and the mapped range. The real devices
// never read it.
struct GfxBufferClientRecord
{
    void* mappedData = nullptr;
    uint64_t mappedOffset = 0;
    uint64_t mappedSize = 0;
};

class GfxBuffer : public GfxBufferListNode
{
public:
    explicit GfxBuffer(const GfxBufferDesc& desc) : m_Desc(desc) {}
    virtual ~GfxBuffer() = default;
    const GfxBufferDesc& GetDesc() const { return m_Desc; }
    uint32_t GetSize() const { return m_Desc.size; }
    bool IsRegistered() const { return m_Next != nullptr; }
    // Reserved for the threaded device client, whichever device made the buffer.
    GfxBufferClientRecord& GetClientRecord() { return m_ClientRecord; }

protected:
    // A device's transient buffer takes the size of the memory it was last pointed at.
    void SetDescSize(uint32_t size) { m_Desc.size = size; }

private:
    GfxBufferDesc m_Desc;
    GfxBufferClientRecord m_ClientRecord;
};

// The object a device may pair with a dynamic geometry buffer (CreateDynamicGeometryBuffer): it
// grows the buffer in place of the device. Owned by the device that made it.
class DynamicGeometryBufferCompanion
{
public:
    virtual ~DynamicGeometryBufferCompanion() = default;
    virtual void Realloc(GfxBuffer* buffer, size_t size) = 0;
};
