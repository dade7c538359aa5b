/*
 * Lends out one vertex and index chunk at a time from two reused CPU arrays and turns its draw
 * into one count on the device. Calls run acquire, release, draw: a release without an acquired
 * chunk does nothing, and a draw counts only once the chunk is released with vertices. Recycling
 * stops draws until another chunk is released.
 */
#include "Runtime/GfxDeviceNull/NullDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"

NullDynamicVBO::NullDynamicVBO(GfxDevice& device)
    : m_Device(device), m_Vertices(device.GetMemoryLabel()), m_Indices(device.GetMemoryLabel())
{
}

bool NullDynamicVBO::AcquireChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride,
                                  uint32_t indexCount, GfxPrimitiveType renderMode, DynamicVBOChunkMemory& out)
{
    out = DynamicVBOChunkMemory();
    // One chunk at a time; 16-bit indices only.
    if (m_Acquired || vertexStride == 0 || vertexCount == 0 || (indexCount > 0 && indexStride != sizeof(uint16_t)))
        return false;
    const size_t vertexBytes = static_cast<size_t>(vertexStride) * vertexCount;
    if (m_Vertices.size() < vertexBytes)
        m_Vertices.resize_uninitialized(vertexBytes);
    if (m_Indices.size() < indexCount)
        m_Indices.resize_uninitialized(indexCount);
    // Taken after both resizes, since growing an array may move its storage.
    out.vertices = m_Vertices.data();
    out.indices = indexCount > 0 ? m_Indices.data() : nullptr;
    RecordAcquiredChunk(vertexStride, vertexCount, indexStride, indexCount, renderMode);
    m_Acquired = true;
    // The new chunk can't be drawn until its own release.
    m_Released = false;
    return true;
}

void NullDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Acquired)
        return;
    RecordReleasedCounts(vertexCount, indexCount);
    m_Acquired = false;
    m_Released = true;
}

void NullDynamicVBO::DrawChunk(VertexDeclaration*)
{
    if (!m_Released || m_LastChunk.vertexCount == 0)
        return;
    m_Device.IncrementDrawCounter();
}

void NullDynamicVBO::RecycleBuffers()
{
    m_Released = false;
}
