/*
 * Hands dynamic vertex and index chunks from the main thread to the real device's dynamic vertex
 * buffer. Every client operation has two paths chosen by IsSerializing: forward to the real buffer
 * at once, or write a command that the worker's half, at the end, replays in queue order. On the
 * recording path the order is acquire, fill, release, draw: acquiring hands out staging memory,
 * releasing copies the written part into the queue and frees the staging, and drawing refers to
 * the chunk released last. The writer and the reader must agree on payloads, byte counts,
 * alignment and chunk size, or later commands would be read from the wrong place.
 */
#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstdint>

namespace ThreadedDynamicVBOCpp
{
// A streamed block carries its length in 32 bits.
constexpr uint64_t kMaxBlockBytes = UINT32_MAX;

// Staging memory that may be refused: the caller then draws nothing.
uint8_t* AllocateStaging(uint64_t bytes)
{
    // The 64-bit length is tested before any narrowing: a stride of 65536 with 65536 vertices
    // makes 4294967296 bytes, one more than the limit, and is refused rather than wrapping to 0.
    if (bytes == 0 || bytes > kMaxBlockBytes)
        return nullptr;
    return static_cast<uint8_t*>(AllocateWithLabelAndOptions(static_cast<size_t>(bytes), 16, kMemTempAlloc,
                                                             kAllocateMayFail, __FILE__, __LINE__));
}
} // namespace ThreadedDynamicVBOCpp

ThreadedDynamicVBO::~ThreadedDynamicVBO()
{
    FreeStaging();
}

DynamicVBO* ThreadedDynamicVBO::RealVBO() const
{
    // Looked up on each use, not cached; null when the client has no real device, and the callers
    // then do nothing or report failure.
    GfxDevice* real = m_Client.GetRealDevice();
    return real != nullptr ? real->GetDynamicVBO() : nullptr;
}

// Pointers and sizes are cleared together, so GetStagedBytes reads 0 afterwards and ReleaseChunk
// can take a null pointer to mean that nothing was staged.
void ThreadedDynamicVBO::FreeStaging()
{
    QUARN_FREE(kMemTempAlloc, m_VertexData);
    QUARN_FREE(kMemTempAlloc, m_IndexData);
    m_VertexData = nullptr;
    m_IndexData = nullptr;
    m_VertexBytes = 0;
    m_IndexBytes = 0;
}

bool ThreadedDynamicVBO::AcquireChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride,
                                      uint32_t indexCount, GfxPrimitiveType renderMode, DynamicVBOChunkMemory& out)
{
    using namespace ThreadedDynamicVBOCpp;
    out = DynamicVBOChunkMemory();
    if (!m_Client.IsSerializing())
    {
        DynamicVBO* real = RealVBO();
        return real != nullptr &&
               real->AcquireChunk(vertexStride, vertexCount, indexStride, indexCount, renderMode, out);
    }
    // Staging from an acquire that was never released is dropped here, and the flag is cleared so
    // that a draw cannot pick up the chunk before this one.
    FreeStaging();
    m_ChunkRecorded = false;
    RecordAcquiredChunk(vertexStride, vertexCount, indexStride, indexCount, renderMode);
    bool granted = true;
    if (vertexCount > 0)
    {
        // One operand is widened first, so the product is formed in 64 bits and AllocateStaging
        // sees the true length.
        m_VertexBytes = uint64_t{vertexStride} * vertexCount;
        m_VertexData = AllocateStaging(m_VertexBytes);
        granted = m_VertexData != nullptr;
    }
    if (granted && indexCount > 0)
    {
        m_IndexBytes = uint64_t{indexStride} * indexCount;
        m_IndexData = AllocateStaging(m_IndexBytes);
        granted = m_IndexData != nullptr;
    }
    // One refused block refuses the whole chunk: vertex staging already obtained is freed when the
    // index staging fails. A later ReleaseChunk then finds no vertex data and records nothing.
    if (!granted)
    {
        FreeStaging();
        m_LastChunk = DynamicVBOChunkRecord(); // render mode -1: nothing to draw
        return false;
    }
    out.vertices = m_VertexData;
    out.indices = reinterpret_cast<uint16_t*>(m_IndexData);
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->ReleaseChunk(vertexCount, indexCount);
        return;
    }
    // Never more than was staged.
    RecordReleasedCounts(vertexCount, indexCount);
    const DynamicVBOChunkRecord& chunk = m_LastChunk;
    const bool indicesAsked = m_IndexData != nullptr;
    // If indices were asked for, at least one must have been written. Acquired with 100 vertices
    // and 150 indices, a release of (40, 0) records nothing, while the same release after an
    // acquire with 0 indices records 40 vertices.
    m_ChunkRecorded = m_VertexData != nullptr && chunk.vertexCount > 0 && (chunk.indexCount > 0 || !indicesAsked);
    if (m_ChunkRecorded)
    {
        // Each streamed block publishes what it wrote: the command is submitted with its bytes.
        ThreadedStreamBuffer& queue = *m_Client.GetCurrentQueue();
        m_Client.WriteCommand(GfxCommand::DynamicVBOChunk);
        // The record goes ahead of the bytes because the worker derives both block lengths from
        // its counts and strides.
        m_Client.WritePayload(GfxCmdDynamicVBOChunk{chunk});
        // The 32-bit product cannot overflow: the released count stays within the staged one, and
        // the staged block was limited to 32 bits of length.
        queue.WriteChunked(m_VertexData, chunk.vertexCount * chunk.vertexStride, 4,
                           ThreadedStreamBuffer::kDefaultChunkSize);
        if (chunk.indexCount > 0)
            queue.WriteChunked(m_IndexData, chunk.indexCount * chunk.indexStride, 4,
                               ThreadedStreamBuffer::kDefaultChunkSize);
    }
    FreeStaging();
}

void ThreadedDynamicVBO::DrawChunk(VertexDeclaration* declaration)
{
    // Runs on both paths and before the test for a recorded chunk, so it takes place even when no
    // draw follows.
    m_Client.BeforeDrawCall();
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->DrawChunk(declaration);
        return;
    }
    if (!m_ChunkRecorded)
        return;
    m_Client.WriteCommand(GfxCommand::DynamicVBODraw);
    // Just the declaration's address travels; the worker dereferences it later, so the object has
    // to live until that draw has been replayed.
    m_Client.WritePayload(GfxCmdAddress{declaration});
    m_Client.SubmitCommands();
}

void ThreadedDynamicVBO::RecycleBuffers()
{
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->RecycleBuffers();
        return;
    }
    // After recycling, a draw needs a newly released chunk; without this the worker would be told
    // to draw from buffers already recycled.
    m_ChunkRecorded = false;
    m_Client.WriteCommand(GfxCommand::DynamicVBORecycle);
    m_Client.SubmitCommands();
}

// --- the worker's replay ---

bool GfxDeviceWorker::ExecuteDynamicVBOCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    GfxDevice& device = *m_RealDevice;
    switch (command)
    {
    case GfxCommand::DynamicVBOChunk:
    {
        const DynamicVBOChunkRecord chunk = GfxReadPayload<GfxCmdDynamicVBOChunk>(queue).record;
        // A lost device takes no chunk: the bytes are read past, so the queue stays in step.
        DynamicVBO* vbo = device.IsValid() ? device.GetDynamicVBO() : nullptr;
        DynamicVBOChunkMemory memory;
        const bool acquired =
            vbo != nullptr &&
            vbo->AcquireChunk(chunk.vertexStride, chunk.vertexCount, chunk.indexStride, chunk.indexCount,
                              static_cast<GfxPrimitiveType>(chunk.renderMode), memory);
        // Length, alignment and chunk size mirror the WriteChunked calls in ReleaseChunk, vertices
        // before indices. Both reads depend on the counts alone, not on whether the chunk was
        // acquired.
        if (chunk.vertexCount > 0)
            queue.ReadChunked(memory.vertices, chunk.vertexCount * chunk.vertexStride, 4,
                              ThreadedStreamBuffer::kDefaultChunkSize);
        if (chunk.indexCount > 0)
            queue.ReadChunked(memory.indices, chunk.indexCount * chunk.indexStride, 4,
                              ThreadedStreamBuffer::kDefaultChunkSize);
        if (acquired)
            vbo->ReleaseChunk(chunk.vertexCount, chunk.indexCount);
        return true;
    }
    case GfxCommand::DynamicVBODraw:
    {
        // The payload is consumed before the device is tested, so a skipped draw still leaves the
        // queue at the next command.
        VertexDeclaration* declaration =
            static_cast<VertexDeclaration*>(const_cast<void*>(GfxReadPayload<GfxCmdAddress>(queue).address));
        if (!device.IsValid())
            return true;
        if (DynamicVBO* vbo = device.GetDynamicVBO())
            vbo->DrawChunk(declaration);
        return true;
    }
    case GfxCommand::DynamicVBORecycle:
        if (DynamicVBO* vbo = device.GetDynamicVBO())
            vbo->RecycleBuffers();
        return true;
    // False tells the caller that the command is not one of these three; nothing has been read
    // from the queue for it.
    default:
        return false;
    }
}
