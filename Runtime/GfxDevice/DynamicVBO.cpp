/*
 * Keeps a record of the last chunk handed out and turns it into one draw call. The record is
 * filled in order: sizes and topology at acquisition, which starts it afresh, then the buffers,
 * then the counts really used at release. DrawLastChunk reads that record, so a later acquisition
 * replaces what it would draw.
 */
#include "Runtime/GfxDevice/DynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"

DynamicVBO::~DynamicVBO() = default;

void DynamicVBO::RecordAcquiredChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride,
                                     uint32_t indexCount, GfxPrimitiveType renderMode)
{
    m_LastChunk = DynamicVBOChunkRecord();
    m_LastChunk.vertexStride = vertexStride;
    m_LastChunk.indexStride = indexStride;
    m_LastChunk.vertexCount = vertexCount;
    m_LastChunk.indexCount = indexCount;
    m_LastChunk.renderMode = static_cast<int32_t>(renderMode);
    // Set from the count asked for and not changed at release, so an indexed chunk released with 0
    // indices draws nothing instead of its bare vertices.
    m_LastChunk.hasIndices = indexCount > 0;
}

void DynamicVBO::RecordChunkBuffers(GfxBuffer* vertices, size_t vertexBytes, GfxBuffer* indices, size_t indexBytes)
{
    m_LastChunk.vertexChunk.buffer = vertices;
    m_LastChunk.vertexChunk.size = static_cast<uint32_t>(vertexBytes);
    m_LastChunk.vertexChunk.kind = kDynamicVBOChunkVertices;
    if (!m_LastChunk.hasIndices)
        return;
    m_LastChunk.indexChunk.buffer = indices;
    m_LastChunk.indexChunk.size = static_cast<uint32_t>(indexBytes);
    m_LastChunk.indexChunk.kind = kDynamicVBOChunkIndices;
}

void DynamicVBO::RecordReleasedCounts(uint32_t vertexCount, uint32_t indexCount)
{
    // The counts can shrink but not grow: with 768 acquired, a release of 10 gives 10, while 1000
    // leaves 768.
    if (vertexCount < m_LastChunk.vertexCount)
        m_LastChunk.vertexCount = vertexCount;
    if (indexCount < m_LastChunk.indexCount)
        m_LastChunk.indexCount = indexCount;
}

void DynamicVBO::DrawLastChunk(GfxDevice& device, GfxBuffer* vertices, GfxBuffer* indices,
                               VertexDeclaration* declaration)
{
    if (m_LastChunk.vertexCount == 0)
        return;
    DrawBuffersRange range;
    range.topology = static_cast<GfxPrimitiveType>(m_LastChunk.renderMode);
    range.vertexCount = m_LastChunk.vertexCount;
    range.instanceCount = device.GetInstanceCount();
    GfxBuffer* drawnIndices = nullptr;
    if (m_LastChunk.hasIndices)
    {
        if (m_LastChunk.indexCount == 0)
            return;
        drawnIndices = indices;
        range.indexCount = m_LastChunk.indexCount;
    }
    else if (range.topology == GfxPrimitiveType::Quads)
    {
        // Quads without indices are drawn through the device's quad index buffer, 6 indices for 4
        // vertices. 10 vertices give 2 quads, 12 indices and 8 vertices; the 2 left over are
        // dropped.
        const uint32_t quads = m_LastChunk.vertexCount / 4;
        drawnIndices = quads != 0 ? device.GetQuadIndexBuffer(quads) : nullptr;
        if (drawnIndices == nullptr)
            return;
        range.indexCount = quads * 6;
        range.vertexCount = quads * 4;
    }
    // Changed after the test above, which needs the original topology. A quad chunk with its own
    // indices is drawn as triangles too, so those indices must list triangles.
    if (range.topology == GfxPrimitiveType::Quads)
        range.topology = GfxPrimitiveType::Triangles;
    GfxBuffer* const streams[1] = {vertices};
    const uint32_t strides[1] = {m_LastChunk.vertexStride};
    device.DrawBuffers(drawnIndices, range.topology, streams, strides, 1, &range, 1, declaration);
}
