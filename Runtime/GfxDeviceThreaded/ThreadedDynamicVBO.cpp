#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ThreadedDynamicVBOCpp
{
// A streamed block carries its length in 32 bits.
constexpr uint64_t kMaxBlockBytes = UINT32_MAX;
// Room a copy of a chunk takes beyond its bytes: its id, its record and their padding.
constexpr uint32_t kChunkHeadBytes = 64;

// Staging memory that may be refused: the caller then draws nothing.
uint8_t* AllocateStaging(uint64_t bytes)
{
    if (bytes == 0 || bytes > kMaxBlockBytes)
        return nullptr;
    return static_cast<uint8_t*>(AllocateWithLabelAndOptions(static_cast<size_t>(bytes), 16, kMemTempAlloc,
                                                             kAllocateMayFail, __FILE__, __LINE__));
}

uint64_t AlignedToData(uint64_t bytes)
{
    return (bytes + GfxCmdDynamicVBOChunkRec::kDataAlignment - 1) &
           ~uint64_t{GfxCmdDynamicVBOChunkRec::kDataAlignment - 1};
}

// The command's record of the chunk's counts, with where its bytes lie.
GfxCmdDynamicVBOChunk ChunkCommand(const DynamicVBOChunkRecord& chunk, GfxCmdDynamicVBOChunkRec::Bytes bytes,
                                   uint32_t dataBytes, uint32_t indexOffset)
{
    GfxCmdDynamicVBOChunk command;
    command.record = {chunk.vertexStride, chunk.indexStride, chunk.vertexCount,
                      chunk.indexCount,   chunk.renderMode,  bytes,
                      dataBytes,          indexOffset};
    return command;
}
} // namespace ThreadedDynamicVBOCpp

ThreadedDynamicVBO::~ThreadedDynamicVBO()
{
    FreeStaging();
}

DynamicVBO* ThreadedDynamicVBO::RealVBO() const
{
    GfxDevice* real = m_Client.GetRealDevice();
    return real != nullptr ? real->GetDynamicVBO() : nullptr;
}

void ThreadedDynamicVBO::FreeStaging()
{
    // A chunk in place had none: no call into the allocator.
    if (m_VertexData != nullptr)
        QUARN_FREE(kMemTempAlloc, m_VertexData);
    if (m_IndexData != nullptr)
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
    FreeStaging();
    m_Placed = PlacedChunk(); // a chunk acquired and never released stays an empty command
    m_ChunkRecorded = false;
    RecordAcquiredChunk(vertexStride, vertexCount, indexStride, indexCount, renderMode);
    const uint64_t vertexBytes = uint64_t{vertexStride} * vertexCount;
    const uint64_t indexBytes = uint64_t{indexStride} * indexCount;
    if (vertexBytes > 0 && PlaceInQueue(vertexBytes, indexBytes, out))
        return true;
    bool granted = true;
    if (vertexCount > 0)
    {
        m_VertexBytes = vertexBytes;
        m_VertexData = AllocateStaging(m_VertexBytes);
        granted = m_VertexData != nullptr;
    }
    if (granted && indexCount > 0)
    {
        m_IndexBytes = indexBytes;
        m_IndexData = AllocateStaging(m_IndexBytes);
        granted = m_IndexData != nullptr;
    }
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

// The command and the room of its bytes in the ring's current pass, placed as the worker reads them, with counts
// of 0 until the release: published before it, the command is read past.
bool ThreadedDynamicVBO::PlaceInQueue(uint64_t vertexBytes, uint64_t indexBytes, DynamicVBOChunkMemory& out)
{
    using namespace ThreadedDynamicVBOCpp;
    ThreadedStreamBuffer& queue = *m_Client.GetCurrentQueue();
    const uint64_t indexOffset = AlignedToData(vertexBytes);
    const uint64_t dataBytes = indexOffset + indexBytes;
    if (dataBytes > kMaxPlacedBytes)
        return false;
    const uint32_t start = queue.GetWritePosition();
    const uint32_t dataStart = GfxAlignPosition(start + 4u + static_cast<uint32_t>(sizeof(GfxCmdDynamicVBOChunkRec)),
                                                GfxCmdDynamicVBOChunkRec::kDataAlignment);
    const uint32_t blockBytes = dataStart + GfxPaddedSize(static_cast<uint32_t>(dataBytes)) - start;
    if (!queue.MakeRoomInPass(blockBytes))
        return false;
    GfxPlacedWriter placed{queue.GetWriteBuffer(), start};
    const uint32_t id = static_cast<uint32_t>(GfxCommand::DynamicVBOChunk);
    std::memcpy(placed.Reserve(4, 4), &id, 4);
    DynamicVBOChunkRecord empty = m_LastChunk;
    empty.vertexCount = 0;
    empty.indexCount = 0;
    const GfxCmdDynamicVBOChunk command =
        ChunkCommand(empty, GfxCmdDynamicVBOChunkRec::Bytes::InPlace, static_cast<uint32_t>(dataBytes),
                     static_cast<uint32_t>(indexOffset));
    void* record = placed.Reserve(sizeof(command.record), 4);
    std::memcpy(record, &command.record, sizeof(command.record));
    uint8_t* data = static_cast<uint8_t*>(
        placed.Reserve(static_cast<uint32_t>(dataBytes), GfxCmdDynamicVBOChunkRec::kDataAlignment));
    queue.SetWritePosition(placed.position);
    m_Placed = {&queue,     queue.GetWrittenCount() - blockBytes, static_cast<uint8_t*>(record), data,
                blockBytes, static_cast<uint32_t>(indexOffset)};
    out.vertices = data;
    out.indices = indexBytes > 0 ? reinterpret_cast<uint16_t*>(data + indexOffset) : nullptr;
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
    // Never more than was acquired.
    RecordReleasedCounts(vertexCount, indexCount);
    const DynamicVBOChunkRecord& chunk = m_LastChunk;
    const bool placed = m_Placed.queue != nullptr;
    const bool indicesAsked = placed ? chunk.hasIndices : m_IndexData != nullptr;
    m_ChunkRecorded =
        (placed || m_VertexData != nullptr) && chunk.vertexCount > 0 && (chunk.indexCount > 0 || !indicesAsked);
    if (placed)
        ReleasePlaced(chunk);
    else if (m_ChunkRecorded)
        WriteCopiedChunk(chunk, m_VertexData, m_IndexData);
    FreeStaging();
}

void ThreadedDynamicVBO::ReleasePlaced(const DynamicVBOChunkRecord& chunk)
{
    using namespace ThreadedDynamicVBOCpp;
    const PlacedChunk placed = m_Placed;
    m_Placed = PlacedChunk();
    if (!m_ChunkRecorded)
        return; // the empty command is read past
    ThreadedStreamBuffer& queue = *placed.queue;
    const uint32_t since = queue.GetWrittenCount() - placed.startCount;
    if (queue.GetUnsubmittedBytes() >= since && &queue == m_Client.GetCurrentQueue())
    {
        const GfxCmdDynamicVBOChunk command = ChunkCommand(chunk, GfxCmdDynamicVBOChunkRec::Bytes::InPlace, 0, 0);
        std::memcpy(placed.record + offsetof(GfxCmdDynamicVBOChunkRec, vertexCount), &command.record.vertexCount,
                    2 * sizeof(uint32_t));
        return;
    }
    // Published meanwhile, the empty command was read past. Its bytes are copied again, unless the writer may have
    // gone round the ring over them (the copy itself writing up to twice their size, with a skipped tail).
    const bool outrun = since + 2u * placed.blockBytes + kChunkHeadBytes > queue.GetBufferSize();
    m_ChunkRecorded = !outrun;
    QUARN_FAIL_RETURN_VOID_IF(outrun,
                              "DynamicVBO: other commands outran a chunk between its acquire and release; not drawn");
    WriteCopiedChunk(chunk, placed.data, placed.data + placed.indexOffset);
}

// A chunk's bytes copied behind its command: in place when the queue takes them so, else streamed.
void ThreadedDynamicVBO::WriteCopiedChunk(const DynamicVBOChunkRecord& chunk, const uint8_t* vertices,
                                          const uint8_t* indices)
{
    using namespace ThreadedDynamicVBOCpp;
    ThreadedStreamBuffer& queue = *m_Client.GetCurrentQueue();
    const uint32_t vertexBytes = chunk.vertexCount * chunk.vertexStride;
    const uint32_t indexBytes = chunk.indexCount * chunk.indexStride;
    const uint64_t indexOffset = AlignedToData(vertexBytes);
    const uint64_t dataBytes = indexOffset + indexBytes;
    if (dataBytes <= static_cast<uint64_t>(queue.GetMaxInPlaceSize()))
    {
        m_Client.WriteCommand(GfxCommand::DynamicVBOChunk,
                              ChunkCommand(chunk, GfxCmdDynamicVBOChunkRec::Bytes::InPlace,
                                           static_cast<uint32_t>(dataBytes), static_cast<uint32_t>(indexOffset)));
        // The reader publishes what it read before so large an item, which may need that room.
        if (dataBytes > GfxCmdDynamicVBOChunkRec::kBytesWithoutRelease)
            queue.SubmitWrite();
        uint8_t* data = static_cast<uint8_t*>(
            queue.GetWriteDataPointer(static_cast<uint32_t>(dataBytes), GfxCmdDynamicVBOChunkRec::kDataAlignment));
        std::memcpy(data, vertices, vertexBytes);
        if (indexBytes > 0)
            std::memcpy(data + indexOffset, indices, indexBytes);
        return;
    }
    // Each streamed block publishes what it wrote: the command is submitted with its bytes.
    m_Client.WriteCommand(GfxCommand::DynamicVBOChunk,
                          ChunkCommand(chunk, GfxCmdDynamicVBOChunkRec::Bytes::Streamed, 0, 0));
    queue.WriteChunked(vertices, vertexBytes, 4, ThreadedStreamBuffer::kDefaultChunkSize);
    if (indexBytes > 0)
        queue.WriteChunked(indices, indexBytes, 4, ThreadedStreamBuffer::kDefaultChunkSize);
}

void ThreadedDynamicVBO::DrawChunk(VertexDeclaration* declaration)
{
    m_Client.BeforeDrawCall();
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->DrawChunk(declaration);
        return;
    }
    if (!m_ChunkRecorded)
        return;
    m_Client.WriteCommand(GfxCommand::DynamicVBODraw, GfxCmdAddress{declaration});
    m_Client.SubmitDraw();
}

void ThreadedDynamicVBO::RecycleBuffers()
{
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->RecycleBuffers();
        return;
    }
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
        const GfxCmdDynamicVBOChunkRec chunk = GfxReadPayload<GfxCmdDynamicVBOChunk>(queue).record;
        // A lost device takes no chunk, nor does an empty one: the bytes are read past, so the queue stays in step.
        DynamicVBO* vbo = chunk.vertexCount > 0 && device.IsValid() ? device.GetDynamicVBO() : nullptr;
        DynamicVBOChunkMemory memory;
        const bool acquired =
            vbo != nullptr &&
            vbo->AcquireChunk(chunk.vertexStride, chunk.vertexCount, chunk.indexStride, chunk.indexCount,
                              static_cast<GfxPrimitiveType>(chunk.renderMode), memory);
        const uint32_t vertexBytes = chunk.vertexCount * chunk.vertexStride;
        const uint32_t indexBytes = chunk.indexCount * chunk.indexStride;
        if (chunk.bytes == GfxCmdDynamicVBOChunkRec::Bytes::InPlace)
        {
            if (chunk.dataBytes > GfxCmdDynamicVBOChunkRec::kBytesWithoutRelease)
                queue.ReleaseRead();
            const auto* data = static_cast<const uint8_t*>(
                queue.GetReadDataPointer(chunk.dataBytes, GfxCmdDynamicVBOChunkRec::kDataAlignment));
            if (memory.vertices != nullptr)
                std::memcpy(memory.vertices, data, vertexBytes);
            if (memory.indices != nullptr && indexBytes > 0)
                std::memcpy(memory.indices, data + chunk.indexOffset, indexBytes);
            // The room goes back once an eighth of the ring was read: a few chunks could hold the whole ring
            // before the loop's next release, with the writer waiting for room and this side for commands.
            // Published after every chunk, the count's store waited for the copy's stores to drain.
            if (queue.GetUnreleasedBytes() >= queue.GetBufferSize() / 8)
                queue.ReleaseRead();
        }
        else
        {
            if (chunk.vertexCount > 0)
                queue.ReadChunked(memory.vertices, vertexBytes, 4, ThreadedStreamBuffer::kDefaultChunkSize);
            if (chunk.indexCount > 0)
                queue.ReadChunked(memory.indices, indexBytes, 4, ThreadedStreamBuffer::kDefaultChunkSize);
        }
        if (acquired)
            vbo->ReleaseChunk(chunk.vertexCount, chunk.indexCount);
        return true;
    }
    case GfxCommand::DynamicVBODraw:
    {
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
    default:
        return false;
    }
}
