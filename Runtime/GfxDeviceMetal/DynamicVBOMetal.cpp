/*
 * Lends out one chunk of vertex memory, with optional index memory, at a time and then draws from
 * it. AcquireChunk points each stream at a new block and opens it for writing, ReleaseChunk closes
 * the writes, and DrawChunk does nothing unless a released chunk is there to draw. m_Acquired and
 * m_Released carry this order and are never both true.
 */
#include "Runtime/GfxDeviceMetal/DynamicVBOMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DynamicVBOScratchMemory.h"
#include "Runtime/GfxDevice/GfxDevice.h"

DynamicVBOMetal::~DynamicVBOMetal()
{
    ReleaseBuffers();
}

// Each stream is reset after its release, so a second call, such as the destructor's after an
// explicit one, finds nulls and does nothing.
void DynamicVBOMetal::ReleaseBuffers()
{
    // The scratch memory goes first: it names the block the buffer was pointed at.
    for (Stream* stream : {&m_Vertices, &m_Indices})
    {
        if (stream->memory != nullptr)
            QUARN_DELETE(stream->memory, m_Device.GetMemoryLabel());
        if (stream->buffer != nullptr)
            m_Device.ReleaseBuffer(stream->buffer);
        *stream = Stream();
    }
}

void* DynamicVBOMetal::BeginWrite(Stream& stream, uint32_t target, uint64_t bytes)
{
    // The block size is passed on as 32 bits; without this test 65536 vertices of 65536 bytes
    // would be cut to 0.
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    // Created on the first chunk and kept; later chunks only point the same buffer at another
    // block.
    if (stream.buffer == nullptr)
        stream.buffer = m_Device.CreateTransientBuffer(bytes, target, &stream.memory);
    if (stream.buffer == nullptr || stream.memory == nullptr)
        return nullptr;
    stream.memory->AcquireChunk(stream.buffer, static_cast<uint32_t>(bytes));
    // The buffer's size shows whether a large enough block was had.
    if (stream.buffer->GetSize() < bytes)
        return nullptr;
    return m_Device.BeginBufferWrite(stream.buffer, 0, static_cast<size_t>(bytes));
}

bool DynamicVBOMetal::AcquireChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride,
                                   uint32_t indexCount, GfxPrimitiveType renderMode, DynamicVBOChunkMemory& out)
{
    out = DynamicVBOChunkMemory();
    if (m_Acquired || vertexStride == 0 || vertexCount == 0 || (indexCount > 0 && indexStride != sizeof(uint16_t)))
        return false;
    const uint64_t vertexBytes = uint64_t{vertexStride} * vertexCount;
    const uint64_t indexBytes = uint64_t{indexCount} * sizeof(uint16_t);
    void* vertices = BeginWrite(m_Vertices, kGfxBufferTargetVertex, vertexBytes);
    if (vertices == nullptr)
        return false;
    void* indices = nullptr;
    if (indexCount > 0)
    {
        indices = BeginWrite(m_Indices, kGfxBufferTargetIndex, indexBytes);
        if (indices == nullptr)
        {
            // The vertex write is already open here, so it is closed with 0 bytes before the
            // refusal.
            m_Device.EndBufferWrite(m_Vertices.buffer, 0);
            return false;
        }
    }
    out.vertices = vertices;
    out.indices = static_cast<uint16_t*>(indices);
    RecordAcquiredChunk(vertexStride, vertexCount, indexStride, indexCount, renderMode);
    RecordChunkBuffers(m_Vertices.buffer, vertexBytes, m_Indices.buffer, indexBytes);
    m_Acquired = true;
    m_Released = false;
    return true;
}

void DynamicVBOMetal::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Acquired)
        return;
    RecordReleasedCounts(vertexCount, indexCount);
    // Sizes come from m_LastChunk, not from the parameters, so the counts are recorded first.
    m_Device.EndBufferWrite(m_Vertices.buffer, size_t{m_LastChunk.vertexCount} * m_LastChunk.vertexStride);
    if (m_LastChunk.hasIndices)
        m_Device.EndBufferWrite(m_Indices.buffer, size_t{m_LastChunk.indexCount} * sizeof(uint16_t));
    m_Acquired = false;
    m_Released = true;
}

void DynamicVBOMetal::DrawChunk(VertexDeclaration* declaration)
{
    if (m_Released)
        DrawLastChunk(m_Device, m_Vertices.buffer, m_Indices.buffer, declaration);
}

void DynamicVBOMetal::RecycleBuffers()
{
    m_Released = false;
}
