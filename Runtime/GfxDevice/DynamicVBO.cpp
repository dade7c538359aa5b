#include "Runtime/GfxDevice/DynamicVBO.h"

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
    m_LastChunk.hasIndices = indexCount > 0;
}

void DynamicVBO::RecordReleasedCounts(uint32_t vertexCount, uint32_t indexCount)
{
    if (vertexCount < m_LastChunk.vertexCount)
        m_LastChunk.vertexCount = vertexCount;
    if (indexCount < m_LastChunk.indexCount)
        m_LastChunk.indexCount = indexCount;
}
