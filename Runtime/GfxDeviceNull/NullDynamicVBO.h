#pragma once
// The null device's dynamic vertex buffer: chunks in CPU memory that grows to the largest chunk
// asked for and is reused every chunk; a drawn chunk counts one draw in the device's statistics
// (the dynamic batch adds its vertices and primitives). Used on the thread that owns the device.
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;

class NullDynamicVBO : public DynamicVBO
{
public:
    explicit NullDynamicVBO(GfxDevice& device);

    bool AcquireChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                      GfxPrimitiveType renderMode, DynamicVBOChunkMemory& out) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(VertexDeclaration* declaration) override;
    void RecycleBuffers() override;

    // The bytes of the last chunk (tests).
    const uint8_t* GetVertexBytes() const { return m_Vertices.data(); }
    const uint16_t* GetIndices() const { return m_Indices.data(); }
    bool IsChunkAcquired() const { return m_Acquired; }

private:
    GfxDevice& m_Device;
    dynamic_array<uint8_t> m_Vertices;
    dynamic_array<uint16_t> m_Indices;
    bool m_Acquired = false;
    bool m_Released = false;
};
