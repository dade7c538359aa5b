#pragma once
// The OpenGL ES device's dynamic vertex buffer: one dynamic vertex buffer and one 16-bit index buffer
// of the device, grown to the largest chunk asked for; a chunk is written in place through the
// device's buffer writes and drawn with the device's draw, quads as triangles through the shared
// quad index buffer. The buffers go with the device's remaining buffers when the device goes.
// Used on the thread that owns the device, one chunk at a time.
#include "Runtime/GfxDevice/DynamicVBO.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;

class DynamicVBOGLES : public DynamicVBO
{
public:
    explicit DynamicVBOGLES(GfxDevice& device) : m_Device(device) {}

    bool AcquireChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                      GfxPrimitiveType renderMode, DynamicVBOChunkMemory& out) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(VertexDeclaration* declaration) override;
    void RecycleBuffers() override;

private:
    // A buffer of the target holding at least size bytes (null when the device makes none).
    GfxBuffer* Reserve(GfxBuffer*& buffer, uint32_t target, uint64_t size);

    GfxDevice& m_Device;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    bool m_Acquired = false;
    bool m_Released = false;
};
