// The common layer's geometry: geometry jobs through the engine's queue (GeometryJob.h), always
// on job workers, and dynamic batching into the device's dynamic vertex buffer.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/BatchGeometry.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

// --- geometry jobs ---

// The dynamic-geometry chunks come from the renderers' pooled buffers, which hand out their own; the
// base has no pool to take one from, so callers get an empty chunk and draw nothing from it.
DynamicVBOChunk GfxDevice::BeginDynamicGeometry(uint32_t, size_t, uint32_t)
{
    return DynamicVBOChunk();
}

void GfxDevice::DrawDynamicGeometry(const DynamicVBOChunk& vertices, uint32_t vertexStride,
                                    const DynamicVBOChunk& indices, uint32_t, GeometryJobFence& fence,
                                    const DrawBuffersRange* draws, size_t drawCount, VertexDeclaration* declaration)
{
    WaitGeometryJob(fence);
    if (vertices.buffer == nullptr || draws == nullptr || drawCount == 0)
        return;
    GfxBuffer* const vertexBuffers[1] = {vertices.buffer};
    const uint32_t strides[1] = {vertexStride};
    DrawBuffers(indices.buffer, draws[0].topology, vertexBuffers, strides, 1, draws, static_cast<int32_t>(drawCount),
                declaration);
}

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                     uint32_t count)
{
    GetGeometryJobTasks().ScheduleGeometryJobs(*this, function, instructions, count, true);
}

void GfxDevice::ScheduleCPUGeometryJobs(CPUGeometryJobFunc function, GeometryJobFenceCallback fenceCallback,
                                        const CPUGeometryJobInstruction* instructions, uint32_t count)
{
    GetGeometryJobTasks().ScheduleCPUGeometryJobs(*this, function, fenceCallback, instructions, count, true);
}

int32_t GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFence fence, DynamicVBOGeometryJobFunc function,
                                                  DynamicVBOGeometryJobCompletion completion,
                                                  DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count,
                                                  const DynamicVBOChunk* vertexChunk, const DynamicVBOChunk* indexChunk)
{
    GetGeometryJobTasks().ScheduleDynamicVBOGeometryJobs(*this, fence, function, completion, nullptr, descriptors,
                                                         count, vertexChunk, indexChunk, true);
    return 0;
}

void GfxDevice::WaitGeometryJob(GeometryJobFence& fence)
{
    if (fence == kNoGeometryJob)
        return;
    GetGeometryJobTasks().EndGeometryJob(*this, fence);
    fence = kNoGeometryJob;
}

void GfxDevice::BeginGeometryJobFrame()
{
    for (size_t i = m_FrameTemporaries.size(); i > 0; --i)
        QUARN_FREE(m_MemoryLabel, m_FrameTemporaries[i - 1]);
    m_FrameTemporaries.clear();
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    if (GetGraphicsCaps().m_HasGPUFences && hooks.retirePassedGPUFences != nullptr)
        hooks.retirePassedGPUFences(*this);
}

void GfxDevice::ExecuteGeometryJobs(uint32_t count)
{
    GetGeometryJobTasks().EndGeometryJobs(*this, count);
}

// --- dynamic batching ---

namespace GfxDeviceBatchingCpp
{
// A batched mesh is mostly a handful of indices (a quad's six): up to this many are rebased one by one
// here, as the vector loop's set-up is longer than such a copy.
constexpr uint32_t kFewIndices = 16;

// CopyIndicesWithBaseVertex of a list (no strip joins); destination may be source.
uint32_t RebaseIndices(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t firstVertex,
                       uint32_t newBase)
{
    if (count > kFewIndices)
        return CopyIndicesWithBaseVertex(destination, source, 0, count, firstVertex, newBase, false);
    const uint16_t delta = static_cast<uint16_t>(newBase - firstVertex);
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = static_cast<uint16_t>(source[i] + delta);
    return count;
}
} // namespace GfxDeviceBatchingCpp

void GfxDevice::BeginDynamicBatch(uint32_t shaderChannels, uint32_t channelMask, uint32_t vertexStride,
                                  VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                  GfxPrimitiveType topology)
{
    DynamicBatchState& batch = m_Batch;
    batch = DynamicBatchState();
    batch.startTime = GetTimeSinceStartup();
    batch.topology = topology;
    batch.shaderChannels = shaderChannels;
    batch.channelMask = channelMask;
    batch.vertexStride = vertexStride;
    batch.declaration = declaration;
    batch.vertexCapacity = vertexCount;
    batch.indexCapacity = topology == GfxPrimitiveType::Quads ? indexCount / 4 * 6 : indexCount;
    DynamicVBO* vbo = GetDynamicVBO();
    if (vbo == nullptr || vertexCount > 0xFFFFFFFFu || batch.indexCapacity > 0xFFFFFFFFu)
        return;
    DynamicVBOChunkMemory memory;
    const GfxPrimitiveType mode = topology == GfxPrimitiveType::Quads ? GfxPrimitiveType::Triangles : topology;
    batch.chunkGranted = vbo->AcquireChunk(vertexStride, static_cast<uint32_t>(vertexCount), sizeof(uint16_t),
                                           static_cast<uint32_t>(batch.indexCapacity), mode, memory);
    batch.vertexWrite = static_cast<uint8_t*>(memory.vertices);
    batch.indexWrite = memory.indices;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint64_t sourceLayout, uint64_t transformFlags)
{
    using namespace GfxDeviceBatchingCpp;
    DynamicBatchState& batch = m_Batch;
    if (!batch.chunkGranted || vertices == nullptr || (indices == nullptr && indexCount > 0))
        return;
    const uint32_t flags = static_cast<uint32_t>(transformFlags);
    if (!batch.plan.IsFor(sourceLayout, flags))
        batch.plan = BatchTransformPlan::ForLayout(sourceLayout, flags);
    // The vertices are written in the layout the flags give; one of another size would overrun the chunk.
    if (batch.plan.GetVertexSize() != batch.vertexStride)
        return;
    const bool quads = batch.topology == GfxPrimitiveType::Quads;
    const bool strip = batch.topology == GfxPrimitiveType::TriangleStrip;
    const uint32_t written = quads ? indexCount / 4 * 6 : indexCount;
    // Joining indices of a strip: two in front of every strip but the first, one after an odd count.
    const uint32_t extra = strip ? (batch.verticesWritten > 0 ? 2u : 0u) + (written & 1u) : 0u;
    // A mesh that would not fit the chunk is left out rather than written past it.
    if (batch.verticesWritten + static_cast<size_t>(vertexCount) > batch.vertexCapacity ||
        batch.indicesWritten + static_cast<size_t>(written) + extra > batch.indexCapacity)
        return;

    // The write positions in locals: the index stores could alias the batch record.
    uint16_t* const indexWrite = batch.indexWrite;
    uint8_t* const vertexWrite = batch.vertexWrite;
    const uint32_t base = batch.verticesWritten;
    const uint32_t stride = batch.vertexStride;
    uint32_t copied = 0;
    if (strip)
        copied = CopyIndicesWithBaseVertex(indexWrite, indices, 0, written, firstVertex, base, true);
    else if (quads)
    {
        // Expanded where they go, then rebased there.
        ExpandQuadIndices(indices, indexCount, indexWrite);
        copied = RebaseIndices(indexWrite, indexWrite, written, firstVertex, base);
    }
    else
        copied = RebaseIndices(indexWrite, indices, written, firstVertex, base);
    batch.plan.TransformMesh(vertexWrite, matrix, static_cast<const uint8_t*>(vertices), firstVertex, vertexCount);
    batch.indexWrite = indexWrite + copied;
    batch.vertexWrite = vertexWrite + static_cast<size_t>(vertexCount) * stride;
    batch.indicesWritten += copied;
    batch.sourceIndices += indexCount;
    batch.verticesWritten = base + vertexCount;
    ++batch.meshes;
}

void GfxDevice::EndDynamicBatch(uint32_t transformType)
{
    DynamicBatchState& batch = m_Batch;
    if (!batch.chunkGranted)
        return;
    batch.chunkGranted = false;
    DynamicVBO* vbo = GetDynamicVBO();
    vbo->ReleaseChunk(batch.verticesWritten, batch.indicesWritten);
    SetWorldMatrixAndType(Matrix4x4f(), transformType);
    vbo->DrawChunk(batch.declaration);
    const uint32_t countedIndices = batch.topology == GfxPrimitiveType::Quads ? batch.sourceIndices : batch.indicesWritten;
    m_Stats.batches += 1;
    m_Stats.batchedDrawCalls += batch.meshes;
    m_Stats.batchTime += GetTimeSinceStartup() - batch.startTime;
    m_Stats.batchedVertices += batch.verticesWritten;
    m_Stats.vertices += batch.verticesWritten;
    m_Stats.primitives += GetPrimitiveCount(batch.topology, countedIndices);
}

void GfxDevice::IncrementDrawCounter()
{
    ++m_Stats.drawCalls;
}
