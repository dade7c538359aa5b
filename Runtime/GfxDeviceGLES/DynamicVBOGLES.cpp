/*
 * Hands out one chunk of vertex and index memory at a time from two device buffers that are kept
 * and reused from chunk to chunk. AcquireChunk sizes the buffers through Reserve and opens the
 * writes, ReleaseChunk ends them, and DrawChunk draws the result as often as asked. m_Acquired is
 * set between the first two steps and m_Released after the second, so a release or draw out of
 * turn does nothing.
 */
#include "Runtime/GfxDeviceGLES/DynamicVBOGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace DynamicVBOGLESCpp
{
// Small chunks share one first buffer; a larger chunk at least doubles it.
constexpr uint64_t kFirstBufferBytes = 64 * 1024;
} // namespace DynamicVBOGLESCpp

GfxBuffer* DynamicVBOGLES::Reserve(GfxBuffer*& buffer, uint32_t target, uint64_t size)
{
    if (buffer != nullptr && buffer->GetSize() >= size)
        return buffer;
    // Doubling spares slowly growing chunks a new buffer each time: with no buffer yet, a request
    // for 100000 bytes gets exactly that, and a later one for 120000 gets 200000.
    uint64_t grown = buffer != nullptr ? uint64_t{buffer->GetSize()} * 2 : DynamicVBOGLESCpp::kFirstBufferBytes;
    if (grown < size)
        grown = size;
    // The descriptor holds a 32-bit size, so a larger request fails here, while the old buffer is
    // still in place.
    if (grown > 0xFFFFFFFFu)
        return nullptr;
    if (buffer != nullptr)
        m_Device.ReleaseBuffer(buffer);
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(grown);
    desc.target = target;
    desc.mode = kGfxBufferModeDynamic;
    buffer = m_Device.CreateBuffer(desc);
    if (buffer != nullptr)
        m_Device.SetBufferData(buffer, nullptr, desc.size);
    return buffer;
}

bool DynamicVBOGLES::AcquireChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride,
                                  uint32_t indexCount, GfxPrimitiveType renderMode, DynamicVBOChunkMemory& out)
{
    out = DynamicVBOChunkMemory();
    if (m_Acquired || vertexStride == 0 || vertexCount == 0 || (indexCount > 0 && indexStride != sizeof(uint16_t)))
        return false;
    // Widened before multiplying: 65536 vertices of 65536 bytes would wrap to 0 in 32 bits and
    // pass as a tiny chunk.
    const uint64_t vertexBytes = uint64_t{vertexStride} * vertexCount;
    const uint64_t indexBytes = uint64_t{indexCount} * sizeof(uint16_t);
    if (Reserve(m_Vertices, kGfxBufferTargetVertex, vertexBytes) == nullptr)
        return false;
    if (indexCount > 0 && Reserve(m_Indices, kGfxBufferTargetIndex, indexBytes) == nullptr)
        return false;
    void* vertices = m_Device.BeginBufferWrite(m_Vertices, 0, static_cast<size_t>(vertexBytes));
    if (vertices == nullptr)
        return false;
    void* indices = nullptr;
    if (indexCount > 0)
    {
        indices = m_Device.BeginBufferWrite(m_Indices, 0, static_cast<size_t>(indexBytes));
        if (indices == nullptr)
        {
            // The vertex write is already open and has to be ended, with no bytes, before failing.
            m_Device.EndBufferWrite(m_Vertices, 0);
            return false;
        }
    }
    out.vertices = vertices;
    out.indices = static_cast<uint16_t*>(indices);
    RecordAcquiredChunk(vertexStride, vertexCount, indexStride, indexCount, renderMode);
    RecordChunkBuffers(m_Vertices, vertexBytes, m_Indices, indexBytes);
    m_Acquired = true;
    m_Released = false;
    return true;
}

void DynamicVBOGLES::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Acquired)
        return;
    RecordReleasedCounts(vertexCount, indexCount);
    // The byte counts come from m_LastChunk and not from the arguments, so the released counts are
    // recorded first.
    m_Device.EndBufferWrite(m_Vertices, size_t{m_LastChunk.vertexCount} * m_LastChunk.vertexStride);
    if (m_LastChunk.hasIndices)
        m_Device.EndBufferWrite(m_Indices, size_t{m_LastChunk.indexCount} * sizeof(uint16_t));
    m_Acquired = false;
    m_Released = true;
}

void DynamicVBOGLES::DrawChunk(VertexDeclaration* declaration)
{
    if (m_Released)
        DrawLastChunk(m_Device, m_Vertices, m_Indices, declaration);
}

void DynamicVBOGLES::RecycleBuffers()
{
    m_Released = false;
}
