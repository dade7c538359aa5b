#pragma once
// The Metal device's dynamic vertex buffer: each chunk is written into a fresh block of the
// device's upload ring through a transient vertex (and index) buffer, so a block the GPU may still
// read is never written again; immediate drawing, dynamic batches and the internal clear draw from it.
//
// Threads: the thread that drives the device.
#include "Runtime/GfxDevice/DynamicVBO.h"

class DynamicVBOScratchMemory;
class GfxDevice;

class DynamicVBOMetal : public DynamicVBO
{
public:
    explicit DynamicVBOMetal(GfxDevice& device) : m_Device(device) {}
    ~DynamicVBOMetal() override;
    // Releases the buffers and their scratch memory through the device while it is still whole
    // (the common layer destroys the dynamic buffer after the device's own part is gone).
    void ReleaseBuffers();
    DynamicVBOMetal(const DynamicVBOMetal&) = delete;
    DynamicVBOMetal& operator=(const DynamicVBOMetal&) = delete;

    // Indices are 16-bit; refused while a chunk is acquired or when the ring has no block.
    bool AcquireChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                      GfxPrimitiveType renderMode, DynamicVBOChunkMemory& out) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(VertexDeclaration* declaration) override;
    void RecycleBuffers() override;

private:
    struct Stream
    {
        GfxBuffer* buffer = nullptr;
        DynamicVBOScratchMemory* memory = nullptr;
    };
    // The stream pointed at a fresh block of the size, mapped for writing; null when none was had.
    void* BeginWrite(Stream& stream, uint32_t target, uint64_t bytes);

    GfxDevice& m_Device;
    Stream m_Vertices;
    Stream m_Indices;
    bool m_Acquired = false;
    bool m_Released = false;
};
