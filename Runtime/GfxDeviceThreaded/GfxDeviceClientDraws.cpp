// The client's draws and batches: buffer draws of any shape and the forwarded draw (the common draw
// of one stream and one range is inline in GfxDeviceClient.h; the command, record and arrays written
// in one go where the queue has the room, item by item where it wraps), batched and indirect draws,
// dynamic geometry and its jobs, dynamic batches and the draw counter (the worker's replay is in
// GfxDeviceWorkerProgramCommands.cpp).
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

namespace GfxDeviceClientDrawsCpp
{
// A draw's array of one element, the common draw, copied by a copy of known size, which the compiler
// inlines; memcpy of a size known only at run time is a call of the library's copy, dearer than the
// copy of 8 or 32 bytes itself.
template <uint32_t kElementBytes> void CopyArray(void* to, const void* from, uint32_t bytes)
{
    if (bytes == kElementBytes)
        std::memcpy(to, from, kElementBytes);
    else
        std::memcpy(to, from, bytes);
}

// A buffer draw's values and the byte sizes of its arrays.
struct BufferDraw
{
    GfxBuffer* indexBuffer;
    GfxPrimitiveType topology;
    GfxBuffer* const* vertexBuffers;
    const uint32_t* strides;
    uint32_t streams;
    const DrawBuffersRange* ranges;
    uint32_t draws;
    VertexDeclaration* declaration;
    uint32_t bufferBytes;
    uint32_t strideBytes;
    uint32_t rangeBytes;
};

// The record and the arrays, written through reserve(size, alignment).
template <class Reserve> inline void WriteBufferDrawPayload(const BufferDraw& call, Reserve&& reserve)
{
    // Filled in place: a record assembled on the stack from its byte fields would be read back
    // whole before those stores reach it.
    auto* draw =
        static_cast<GfxCmdDrawBuffers::Rec*>(reserve(sizeof(GfxCmdDrawBuffers::Rec), alignof(GfxCmdDrawBuffers::Rec)));
    draw->indexBuffer = call.indexBuffer;
    draw->topology = static_cast<uint8_t>(call.topology);
    draw->hasStrides = static_cast<uint8_t>(call.strides != nullptr);
    draw->streamCount = static_cast<uint16_t>(call.streams);
    draw->drawCount = call.draws;
    draw->declaration = call.declaration;
    // An empty array is no item: not even its alignment.
    if (call.bufferBytes != 0)
        CopyArray<sizeof(GfxBuffer*)>(reserve(call.bufferBytes, 8u), call.vertexBuffers, call.bufferBytes);
    if (call.strideBytes != 0)
        CopyArray<sizeof(uint32_t)>(reserve(call.strideBytes, 4u), call.strides, call.strideBytes);
    if (call.rangeBytes != 0)
        CopyArray<sizeof(DrawBuffersRange)>(reserve(call.rangeBytes, 4u), call.ranges, call.rangeBytes);
}

inline BufferDraw DescribeBufferDraw(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges,
                                     int32_t rangeCount, VertexDeclaration* declaration)
{
    BufferDraw call;
    call.indexBuffer = indexBuffer;
    call.topology = topology;
    call.vertexBuffers = vertexBuffers;
    call.strides = strides;
    call.streams = streamCount > 0 ? static_cast<uint32_t>(streamCount) : 0u;
    call.ranges = ranges;
    call.draws = rangeCount > 0 ? static_cast<uint32_t>(rangeCount) : 0u;
    call.declaration = declaration;
    call.bufferBytes = call.streams * static_cast<uint32_t>(sizeof(GfxBuffer*));
    call.strideBytes = strides != nullptr ? call.streams * static_cast<uint32_t>(sizeof(uint32_t)) : 0u;
    call.rangeBytes = call.draws * static_cast<uint32_t>(sizeof(DrawBuffersRange));
    return call;
}

// The id, then the payload.
template <class Reserve> inline void WriteBufferDraw(const BufferDraw& call, Reserve&& reserve)
{
    const uint32_t id = static_cast<uint32_t>(GfxCommand::DrawBuffers);
    std::memcpy(reserve(4u, 4u), &id, 4);
    WriteBufferDrawPayload(call, reserve);
}

// The most the draw's payload takes, with the padding before the record and before the buffers.
inline uint32_t MostPayloadBytesOf(const BufferDraw& call)
{
    return 4u + static_cast<uint32_t>(sizeof(GfxCmdDrawBuffers::Rec)) + 4u + call.bufferBytes + call.strideBytes +
           call.rangeBytes;
}

// Item by item, each with its own room check, where the draw may wrap or wait for the reader. Kept
// out of line: inlined, its calls made the draw save and restore registers around every draw.
[[gnu::noinline]] void WriteBufferDrawItemByItem(ThreadedStreamBuffer& queue, const BufferDraw& call)
{
    WriteBufferDraw(call,
                    [&](uint32_t size, uint32_t alignment) { return queue.GetWriteDataPointer(size, alignment); });
}
} // namespace GfxDeviceClientDrawsCpp

// A draw of any shape: its array sizes computed, placed with one check where the queue has the room,
// item by item where it wraps.
void GfxDeviceClient::DrawBuffersOfAnyShape(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                           GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                                           int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                                           VertexDeclaration* declaration)
{
    using namespace GfxDeviceClientDrawsCpp;
    // Made where it is used: a record the rare path hands on stays off the stack of the common one.
    const auto describe = [&]
    { return DescribeBufferDraw(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount, declaration); };
    const BufferDraw call = describe();
    ThreadedStreamBuffer& queue = *m_CurrentQueue;
    if (queue.GetWritePosition() + 4u + MostPayloadBytesOf(call) <= queue.GetWritableEnd())
    {
        GfxPlacedWriter placed{queue.GetWriteBuffer(), queue.GetWritePosition()};
        WriteBufferDraw(call, [&](uint32_t size, uint32_t alignment) { return placed.Reserve(size, alignment); });
        queue.SetWritePosition(placed.position);
    }
    else
    {
        const BufferDraw itemByItem = describe();
        WriteBufferDrawItemByItem(queue, itemByItem);
    }
    SubmitDraw();
}

void GfxDeviceClient::ForwardDrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                         GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                                         int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                                         VertexDeclaration* declaration)
{
    m_RealDevice->DrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                              declaration);
}

void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                          GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                                          GfxBuffer* argumentsBuffer, uint32_t argumentsOffset,
                                          VertexDeclaration* declaration)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->DrawBuffersIndirect(indexBuffer, topology, vertexBuffers, strides, streamCount,
                                                 argumentsBuffer, argumentsOffset, declaration);
    const uint32_t streams = streamCount > 0 ? static_cast<uint32_t>(streamCount) : 0u;
    WriteCommand(GfxCommand::DrawBuffersIndirect);
    GfxCmdDrawBuffersIndirect draw;
    draw.record.indexBuffer = indexBuffer;
    draw.record.topology = static_cast<uint8_t>(topology);
    draw.record.hasStrides = strides != nullptr ? 1 : 0;
    draw.record.streamCount = static_cast<uint16_t>(streams);
    draw.record.argumentsBuffer = argumentsBuffer;
    draw.record.argumentsOffset = argumentsOffset;
    draw.record.declaration = declaration;
    WritePayload(draw);
    WriteArray(vertexBuffers, streams, sizeof(GfxBuffer*), 8);
    if (strides != nullptr)
        WriteArray(strides, streams, sizeof(uint32_t));
    SubmitCommands();
}

// The per-instance data the setup points to is not copied: it stays the caller's until drawn.
void GfxDeviceClient::DrawBuffersBatched(const GfxDrawBuffersBatchDesc& batch)
{
    if (!m_Serialize)
        return m_RealDevice->DrawBuffersBatched(batch);
    WriteCommand(GfxCommand::DrawBuffersBatched, GfxCmdDrawBuffersBatched{batch});
    SubmitCommands();
}

// The chunk comes from the worker's device: the caller gets a reference of that kind naming no
// buffer, which stands for the worker's current dynamic buffer.
DynamicVBOChunk GfxDeviceClient::BeginDynamicGeometry(uint32_t kind, size_t count, uint32_t elementSize)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->BeginDynamicGeometry(kind, count, elementSize);
    WriteCommand(GfxCommand::BeginDynamicGeometry);
    GfxCmdBeginDynamicGeometry begin;
    begin.record = {kind, count, elementSize};
    WritePayload(begin);
    SubmitCommands();
    DynamicVBOChunk chunk;
    if (kind == kDynamicVBOChunkVertices || kind == kDynamicVBOChunkIndices)
    {
        chunk.kind = kind;
        chunk.size = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{count} * elementSize, UINT32_MAX));
    }
    return chunk;
}

void GfxDeviceClient::DrawDynamicGeometry(const DynamicVBOChunk& vertices, uint32_t vertexStride,
                                          const DynamicVBOChunk& indices, uint32_t indexSize, GeometryJobFence& fence,
                                          const DrawBuffersRange* draws, size_t drawCount,
                                          VertexDeclaration* declaration)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->DrawDynamicGeometry(vertices, vertexStride, indices, indexSize, fence, draws, drawCount,
                                                 declaration);
    if (fence != kNoGeometryJob)
        MarkRecordingOneShot();
    WriteCommand(GfxCommand::DrawDynamicGeometry);
    GfxCmdDrawDynamicGeometry draw;
    draw.record = {vertices, indices, vertexStride, indexSize, fence, drawCount, declaration};
    WritePayload(draw);
    WriteArray(draws, drawCount, sizeof(DrawBuffersRange));
    SubmitCommands();
    // The worker waits for the job before it draws; the caller's slot is done with.
    fence = kNoGeometryJob;
}

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                           uint32_t count)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->ScheduleGeometryJobs(function, instructions, count);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::ScheduleGeometryJobs);
    GfxCmdScheduleGeometryJobs schedule;
    schedule.record = {function, count};
    WritePayload(schedule);
    WriteArray(instructions, count, sizeof(GeometryJobInstruction), 8);
    SubmitCommands();
}

// Recorded when a chunk still has to be mapped (its final word, the mapped memory, is 0): mapping
// belongs to the worker's device. Chunks mapped on this thread already go direct.
int32_t GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFence fence, DynamicVBOGeometryJobFunc function,
                                                        DynamicVBOGeometryJobCompletion completion,
                                                        DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count,
                                                        const DynamicVBOChunk* vertexChunk,
                                                        const DynamicVBOChunk* indexChunk)
{
    const bool unmapped = (vertexChunk != nullptr && vertexChunk->mapped == nullptr) ||
                          (indexChunk != nullptr && indexChunk->mapped == nullptr);
    if (!RecordsWorkerTimeline() || !unmapped)
        return m_RealDevice->ScheduleDynamicVBOGeometryJobs(fence, function, completion, descriptors, count,
                                                            vertexChunk, indexChunk);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::ScheduleDynamicVBOGeometryJobs);
    GfxCmdScheduleDynamicVBOGeometryJobs schedule;
    schedule.record.fence = fence;
    schedule.record.function = function;
    schedule.record.completion = completion;
    schedule.record.jobData = descriptors;
    schedule.record.jobCount = count;
    if (vertexChunk != nullptr)
        schedule.record.vertices = *vertexChunk;
    if (indexChunk != nullptr)
        schedule.record.indices = *indexChunk;
    WritePayload(schedule);
    SubmitCommands();
    return 1;
}

void GfxDeviceClient::WaitGeometryJob(GeometryJobFence& fence)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->WaitGeometryJob(fence);
    if (fence == kNoGeometryJob)
        return;
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::WaitGeometryJob, GfxCmdUInt{fence});
    fence = kNoGeometryJob;
}

void GfxDeviceClient::ExecuteGeometryJobs(uint32_t count)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->ExecuteGeometryJobs(count);
    WriteCommand(GfxCommand::ExecuteGeometryJobs, GfxCmdUInt{count});
    SubmitCommands();
}

void GfxDeviceClient::BeginDynamicBatch(uint32_t shaderChannels, uint32_t channelMask, uint32_t vertexStride,
                                        VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                        GfxPrimitiveType topology)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->BeginDynamicBatch(shaderChannels, channelMask, vertexStride, declaration, vertexCount,
                                               indexCount, topology);
    WriteCommand(GfxCommand::BeginDynamicBatch);
    GfxCmdBeginDynamicBatch begin;
    begin.record = {shaderChannels,
                    channelMask,
                    vertexStride,
                    declaration,
                    vertexCount,
                    indexCount,
                    static_cast<uint32_t>(topology)};
    WritePayload(begin);
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                       uint64_t sourceLayout, uint64_t transformFlags)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount,
                                              sourceLayout, transformFlags);
    WriteCommand(GfxCommand::DynamicBatchMesh);
    GfxCmdDynamicBatchMesh mesh;
    mesh.record.matrix = matrix;
    mesh.record.vertices = vertices;
    mesh.record.firstVertex = firstVertex;
    mesh.record.vertexCount = vertexCount;
    mesh.record.indices = indices;
    mesh.record.indexCount = indexCount;
    mesh.record.sourceLayout[0] = static_cast<uint32_t>(sourceLayout);
    mesh.record.sourceLayout[1] = static_cast<uint32_t>(sourceLayout >> 32);
    mesh.record.transformFlags[0] = static_cast<uint32_t>(transformFlags);
    mesh.record.transformFlags[1] = static_cast<uint32_t>(transformFlags >> 32);
    WritePayload(mesh);
    SubmitCommands();
}

void GfxDeviceClient::EndDynamicBatch(uint32_t transformType)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->EndDynamicBatch(transformType);
    WriteCommand(GfxCommand::EndDynamicBatch, GfxCmdUInt{transformType});
    SubmitCommands();
}

void GfxDeviceClient::IncrementDrawCounter()
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->IncrementDrawCounter();
    WriteCommand(GfxCommand::IncrementDrawCounter);
}

GfxDeviceClient::DrawBatch GfxDeviceClient::RecordDrawOneCallAtATime(DrawBatch batch, const GfxDrawRun::Draw& draw)
{
    EndDraws(batch);
    SetWorldMatrix(*draw.worldMatrix);
    DrawBuffers(draw.indexBuffer, draw.topology, draw.vertexBuffers, draw.strides, draw.streamCount, draw.range, 1,
                draw.declaration);
    return BeginDraws();
}

// Each draw written at the batch's position with one room check for all its items, into the open run
// command.
void GfxDeviceClient::RecordDraws(const GfxDrawRun::Draw* draws, uint32_t count)
{
    using namespace GfxDeviceClientDrawsCpp;
    DrawBatch batch = BeginDraws();
    for (uint32_t i = 0; i < count; ++i)
    {
        const GfxDrawRun::Draw& draw = draws[i];
        const bool common = draw.streamCount == 1 && draw.strides == nullptr;
        const BufferDraw call = DescribeBufferDraw(draw.indexBuffer, draw.topology, draw.vertexBuffers, draw.strides,
                                                   draw.streamCount, draw.range, 1, draw.declaration);
        const uint32_t mostBytes =
            kRunDrawHeadMostBytes + (common ? kSingleDrawPayloadMostBytes : MostPayloadBytesOf(call));
        if (batch.position + mostBytes > batch.limit)
        {
            batch = RecordDrawOneCallAtATime(batch, draw);
            continue;
        }
        char* const buffer = batch.buffer;
        uint32_t position = batch.position;
        if (batch.count == 0)
        {
            GfxStoreItem(buffer + position, static_cast<uint32_t>(GfxCommand::DrawRun));
            batch.countAt = position + 4u;
            position += kRunHeadBytes;
        }
        ++batch.count;
        GfxStoreItem(buffer + position, *draw.worldMatrix);
        position += GfxItemSlot<Matrix4x4f>::kSize;
        if (common)
        {
            batch.position = PlaceSingleDrawPayload(buffer, position, draw.indexBuffer, draw.topology,
                                                    draw.vertexBuffers[0], *draw.range, draw.declaration);
            continue;
        }
        GfxPlacedWriter placed{buffer, position};
        WriteBufferDrawPayload(call, [&](uint32_t size, uint32_t alignment) { return placed.Reserve(size, alignment); });
        batch.position = placed.position;
    }
    EndDraws(batch);
    // The client's copy of the world matrix, for its getters: the last draw's, whichever way it went,
    // as no call reads it between the run's draws.
    if (count != 0)
        GfxDevice::SetWorldMatrix(*draws[count - 1].worldMatrix);
}
