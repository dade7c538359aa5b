// The worker's replay of the client's programs, constant buffers, buffers, draws, geometry jobs and
// dynamic batches: read the payload as GfxCommands.h lays it out, then call the real device (GPU
// skinning's commands go on to GfxDeviceClientSkinning.cpp).
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorkerDrawCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorkerReads.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

namespace GfxDeviceWorkerProgramCommandsCpp
{
using namespace GfxDeviceWorkerReads;

// The file and line that EndBufferWrite passes to the log with its range error. They are fixed
// values rather than __FILE__ and __LINE__, so the message stays the same when code in this file
// moves.
constexpr int32_t kWorkerBufferWriteLine = 1983;
constexpr const char* kWorkerSourceFile = "./Runtime/GfxDevice/threaded/GfxDeviceWorker";

// A buffer reference of the current dynamic vertex or index buffer, which names no buffer of its own,
// as the worker's device has it now; other references as they are.
DynamicVBOChunk ResolveChunk(GfxDevice& device, const DynamicVBOChunk& chunk)
{
    if (chunk.buffer != nullptr || (chunk.kind != kDynamicVBOChunkVertices && chunk.kind != kDynamicVBOChunkIndices))
        return chunk;
    const DynamicVBO* vbo = device.GetDynamicVBO();
    // Without a dynamic buffer the reference stays as it came, with a null buffer; the
    // ScheduleDynamicVBOGeometryJobs case turns such a chunk into a null pointer for the device.
    if (vbo == nullptr)
        return chunk;
    // The last chunk is looked up during the replay, so the answer depends on the commands
    // replayed before this one, and a command that refers to the chunk must keep its place in the
    // stream. The chunk is returned by value, so a later change of the record does not reach the
    // caller.
    const DynamicVBOChunkRecord& last = vbo->GetLastChunk();
    return chunk.kind == kDynamicVBOChunkVertices ? last.vertexChunk : last.indexChunk;
}
} // namespace GfxDeviceWorkerProgramCommandsCpp

// Replays a client's whole buffer write from one command: the bytes come with it in a data block,
// and the begin, the copy and the end on the real device all happen here, one after another.
void GfxDeviceWorker::EndBufferWrite(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerProgramCommandsCpp;
    const GfxCmdEndBufferWrite::Rec record = Read<GfxCmdEndBufferWrite>(queue).record;
    // The block is read whatever the range says, so that the reader stays in step.
    const void* data = ReadDataBlock(queue, record.size, false);
    // A null buffer counts as a capacity of 0, so a write with any bytes or any offset takes the
    // error branch below.
    const uint64_t capacity = record.buffer != nullptr ? record.buffer->GetSize() : 0;
    // A write may end exactly at the capacity: with 256 bytes, offset 192 and size 64 pass, while
    // size 65 gives 257 and fails. The tests of offset and size alone are for a sum that wraps: an
    // offset near its type's maximum plus a small size gives a small sum, yet the offset by itself
    // exceeds the capacity.
    if (capacity < record.offset + record.size || capacity < record.offset || capacity < record.size)
    {
        LogWithMode(kModeError, "Illegal offset/size in BeginBufferWrite()", kWorkerSourceFile, kWorkerBufferWriteLine);
    }
    else if (void* target = m_RealDevice->BeginBufferWrite(record.buffer, record.offset, record.size))
    {
        // An empty write has nothing to copy, and memcpy asks for valid pointers even for zero
        // bytes. The write was begun all the same, so it is still ended below.
        if (record.size != 0)
            std::memcpy(target, data, record.size);
        m_RealDevice->EndBufferWrite(record.buffer, record.size);
    }
    // Released on all three paths: after the copy, after a range error and when the device
    // returned no memory. It must follow the copy, which reads from the block.
    ReleaseDataBlock(queue);
}

// Takes three forms of the command: no regions at all, a region table given by address, and a
// packed block from which the table is rebuilt here. The forms read different items from the
// queue, so each branch must take just its own.
void GfxDeviceWorker::UpdateBufferRegions(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerProgramCommandsCpp;
    // Up to 124 regions use the table on the stack; the 125th makes the whole table come from the
    // temporary allocator.
    constexpr uint32_t kStackRegions = 124;
    const GfxCmdUpdateBufferRegions::Rec record = Read<GfxCmdUpdateBufferRegions>(queue).record;
    GfxBuffer* buffer = PointerFrom<GfxBuffer>(record.buffer);
    // This form has neither a total nor a block after the record, so the method returns before
    // reading either; a read here would take bytes that belong to the next command.
    if (record.count == 0)
    {
        m_RealDevice->UpdateBufferRegions(buffer, nullptr, 0, record.rangeStart, record.rangeEnd);
        return;
    }
    // Here the block is already an array of GfxBufferRegion, so it goes to the device without a
    // rebuilt table, and its size follows from the count instead of from a total in the stream.
    if ((record.flags & kGfxDataByAddress) != 0)
    {
        const void* regions = ReadDataBlock(queue, static_cast<size_t>(record.count) * sizeof(GfxBufferRegion), true);
        m_RealDevice->UpdateBufferRegions(buffer, static_cast<const GfxBufferRegion*>(regions),
                                          static_cast<int32_t>(record.count), record.rangeStart, record.rangeEnd);
        ReleaseDataBlock(queue);
        return;
    }
    // The block: count {offset, size} pairs, then the regions' bytes one after another.
    const uint64_t total = Read<GfxCmdUInt64>(queue).value;
    const uint8_t* block = static_cast<const uint8_t*>(ReadDataBlock(queue, total, false));
    GfxBufferRegion stackRegions[kStackRegions];
    GfxBufferRegion* regions = stackRegions;
    if (record.count > kStackRegions)
        regions = static_cast<GfxBufferRegion*>(
            QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(GfxBufferRegion) * record.count, alignof(GfxBufferRegion)));
    // Each pair takes 8 bytes, so the data starts behind count * 8. With the pairs {0, 16} and
    // {64, 8} it starts at block + 16: region 0 reads from there, region 1 from block + 32, and
    // the block's total is 40 bytes.
    const uint8_t* bytes = block + static_cast<size_t>(record.count) * 8;
    for (uint32_t i = 0; i < record.count; ++i)
    {
        uint32_t pair[2];
        std::memcpy(pair, block + static_cast<size_t>(i) * 8, sizeof(pair));
        regions[i].offset = pair[0];
        regions[i].size = pair[1];
        regions[i].data = bytes;
        // The regions' bytes lie back to back without padding, so a region's size alone gives the
        // place of the next one's data.
        bytes += pair[1];
    }
    // The table's data pointers lead into the block, so the device must be called before the block
    // is released, and before the table itself is freed.
    m_RealDevice->UpdateBufferRegions(buffer, regions, static_cast<int32_t>(record.count), record.rangeStart,
                                      record.rangeEnd);
    if (regions != stackRegions)
        QUARN_FREE(kMemTempAlloc, regions);
    ReleaseDataBlock(queue);
}

// Replays many constant buffer updates from one command. The three arrays run in parallel, entry i
// of each describing one update, and must be read in this order: data addresses, ids, sizes.
void GfxDeviceWorker::UpdateConstantBuffers(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerProgramCommandsCpp;
    GfxCmdUpdateConstantBuffers::Rec record = Read<GfxCmdUpdateConstantBuffers>(queue).record;
    void* const* data = ReadArray<void*>(queue, record.count);
    const uint64_t* ids = ReadArray<uint64_t>(queue, record.count);
    const uint64_t* sizes = ReadArray<uint64_t>(queue, record.count);
    // Jobs fill the blocks: they must be done before the device reads them.
    if (record.fence.HasJob())
        SyncFence(record.fence);
    for (uint64_t i = 0; i < record.count; ++i)
    {
        m_RealDevice->UpdateConstantBuffer(ids[i], data[i], sizes[i]);
        // The blocks' ownership comes with the command: each is freed here once the device call
        // for it returns, so the device must not keep the pointer and the client must not free it.
        QUARN_FREE(kMemTempJobAlloc, data[i]);
    }
}

void GfxDeviceWorker::SetShaders(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerProgramCommandsCpp;
    const GfxCmdSetShaders::Rec set = Read<GfxCmdSetShaders>(queue).record;
    // Stages without a program, and stages whose parameters have no bytes, stay null.
    const uint8_t* values[kShaderStageCount] = {};
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        // The stream holds no size word for a stage without a program, so nothing may be read for
        // it. With programs in stages 0 and 1 and sizes 96 and 0, the queue holds 96, the 96
        // bytes, then 0.
        if (set.programs[stage] == nullptr)
            continue;
        const uint32_t size = Read<GfxCmdUInt>(queue).value;
        values[stage] = size != 0 ? static_cast<const uint8_t*>(GfxReadArray(queue, size, 1, 4)) : nullptr;
    }
    // The values were read above whether or not the device is threadable, so the queue is in step
    // either way; only the call depends on the device's kind.
    if (m_RealDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersWorker(set.programs, set.parameters, values);
    m_RealDevice->ClearBuiltinParamsChanged();
}

// Replays one command, whose id has already been read. Each case must take from the queue exactly
// the items the client wrote for it, in the same order, since the next id is read from wherever
// the case stops.
bool GfxDeviceWorker::ExecuteProgramCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerProgramCommandsCpp;
    GfxDevice& device = *m_RealDevice;
    switch (command)
    {
    // --- programs and constant buffers ---
    case GfxCommand::CreateGpuProgram:
        ServeProgramRequests();
        return true;
    case GfxCommand::SetShadersMainThread:
        SetShaders(queue);
        return true;
    case GfxCommand::DestroyGpuProgram:
        device.DestroyGpuProgram(static_cast<GpuProgram*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::DestroyGpuProgramParams:
        device.DestroyGpuProgramParams(
            static_cast<GpuProgramParameters*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::UpdateConstantBuffer:
    {
        const GfxCmdUpdateConstantBuffer::Rec update = Read<GfxCmdUpdateConstantBuffer>(queue).record;
        // An empty update has no block in the stream and reaches the device as null. The release
        // below repeats the test, so that a block is released only when one was read.
        const void* data = update.size > 0 ? ReadDataBlock(queue, update.size, false) : nullptr;
        device.UpdateConstantBuffer(update.bufferID, data, update.size);
        if (update.size > 0)
            ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::SetConstantBuffers:
    {
        const uint64_t count = Read<GfxCmdSetConstantBuffers>(queue).count;
        const uint64_t* ids = ReadArray<uint64_t>(queue, count);
        const uint64_t* bindings = ReadArray<uint64_t>(queue, count);
        // The stage follows both arrays in the stream, so it can be read only after them.
        const int32_t stage = Read<GfxCmdInt>(queue).value;
        device.SetConstantBuffers(ids, bindings, static_cast<int32_t>(count), static_cast<ShaderStage>(stage));
        return true;
    }
    case GfxCommand::UpdateConstantBuffers:
        UpdateConstantBuffers(queue);
        return true;

    // --- buffers ---
    case GfxCommand::SetBufferData:
    {
        const GfxCmdSetBufferData set = Read<GfxCmdSetBufferData>(queue);
        // The command carries no size: the block is as long as the buffer, so the client must have
        // sent GetSize() bytes.
        const size_t size = set.buffer != nullptr ? set.buffer->GetSize() : 0;
        const void* data =
            set.hasData != 0 ? ReadDataBlock(queue, size, (set.flags & kGfxDataByAddress) != 0) : nullptr;
        device.SetBufferData(set.buffer, data, size);
        if (set.hasData != 0)
            ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::ReleaseBuffer:
        device.ReleaseBuffer(static_cast<GfxBuffer*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::UpdateBuffer:
    {
        const GfxCmdUpdateBuffer::Rec update = Read<GfxCmdUpdateBuffer>(queue).record;
        const size_t size = update.buffer != nullptr ? update.buffer->GetSize() : 0;
        const void* data =
            update.hasData != 0 ? ReadDataBlock(queue, size, (update.flags & kGfxDataByAddress) != 0) : nullptr;
        device.UpdateBuffer(update.buffer, data);
        if (update.hasData != 0)
            ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::EndBufferWrite:
        EndBufferWrite(queue);
        return true;
    case GfxCommand::UpdateBufferRegions:
        UpdateBufferRegions(queue);
        return true;

    // --- draws ---
    case GfxCommand::DrawBuffers:
        GfxDeviceWorkerDraws::DrawBuffers(device, queue);
        return true;
    case GfxCommand::DrawBuffersIndirect:
    {
        const GfxCmdDrawBuffersIndirect::Rec draw = Read<GfxCmdDrawBuffersIndirect>(queue).record;
        GfxBuffer* const* streams = ReadArray<GfxBuffer*>(queue, draw.streamCount);
        // The strides are in the stream only when the record says so; otherwise the device gets
        // null.
        const uint32_t* strides = draw.hasStrides != 0 ? ReadArray<uint32_t>(queue, draw.streamCount) : nullptr;
        device.DrawBuffersIndirect(draw.indexBuffer, static_cast<GfxPrimitiveType>(draw.topology), streams, strides,
                                   draw.streamCount, draw.argumentsBuffer, draw.argumentsOffset, draw.declaration);
        // Released only after the draw, which still uses the arrays read from the queue.
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::DrawBuffersBatched:
        device.DrawBuffersBatched(Read<GfxCmdDrawBuffersBatched>(queue).record);
        return true;

    // --- geometry jobs and batches ---
    case GfxCommand::ExecuteGeometryJobs:
        device.ExecuteGeometryJobs(Read<GfxCmdUInt>(queue).value);
        return true;
    case GfxCommand::WaitGeometryJob:
    {
        // The device takes the fence by reference and may reset it, so it gets a local copy; the
        // change does not travel back to the client.
        GeometryJobFence fence = Read<GfxCmdUInt>(queue).value;
        device.WaitGeometryJob(fence);
        return true;
    }
    case GfxCommand::BeginDynamicGeometry:
    {
        const GfxCmdBeginDynamicGeometry::Rec begin = Read<GfxCmdBeginDynamicGeometry>(queue).record;
        // The chunk this call returns is not kept: later commands that name no buffer find it
        // through ResolveChunk.
        device.BeginDynamicGeometry(begin.kind, begin.count, begin.elementSize);
        return true;
    }
    case GfxCommand::DrawDynamicGeometry:
    {
        const GfxCmdDrawDynamicGeometry::Rec draw = Read<GfxCmdDrawDynamicGeometry>(queue).record;
        const DrawBuffersRange* draws = ReadArray<DrawBuffersRange>(queue, draw.drawCount);
        const DynamicVBOChunk vertices = ResolveChunk(device, draw.vertices);
        const DynamicVBOChunk indices = ResolveChunk(device, draw.indices);
        GeometryJobFence fence = draw.fence;
        device.DrawDynamicGeometry(vertices, draw.vertexStride, indices, draw.indexSize, fence, draws,
                                   static_cast<size_t>(draw.drawCount), draw.declaration);
        return true;
    }
    case GfxCommand::ScheduleGeometryJobs:
    {
        const GfxCmdScheduleGeometryJobs::Rec jobs = Read<GfxCmdScheduleGeometryJobs>(queue).record;
        const GeometryJobInstruction* instructions = ReadArray<GeometryJobInstruction>(queue, jobs.count);
        device.ScheduleGeometryJobs(jobs.function, instructions, jobs.count);
        return true;
    }
    case GfxCommand::ScheduleDynamicVBOGeometryJobs:
    {
        const GfxCmdScheduleDynamicVBOGeometryJobs::Rec jobs = Read<GfxCmdScheduleDynamicVBOGeometryJobs>(queue).record;
        const DynamicVBOChunk vertices = ResolveChunk(device, jobs.vertices);
        const DynamicVBOChunk indices = ResolveChunk(device, jobs.indices);
        // A chunk still without a buffer after ResolveChunk means that side is not used, and is
        // passed as null. A job that writes vertices only therefore gets a vertex chunk and a null
        // index chunk.
        device.ScheduleDynamicVBOGeometryJobs(jobs.fence, jobs.function, jobs.completion, jobs.jobData, jobs.jobCount,
                                              vertices.buffer != nullptr ? &vertices : nullptr,
                                              indices.buffer != nullptr ? &indices : nullptr);
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::BeginDynamicBatch:
    {
        const GfxCmdBeginDynamicBatch::Rec batch = Read<GfxCmdBeginDynamicBatch>(queue).record;
        device.BeginDynamicBatch(batch.shaderChannels, batch.channelMask, batch.vertexStride, batch.declaration,
                                 batch.vertexCount, batch.indexCount, static_cast<GfxPrimitiveType>(batch.topology));
        return true;
    }
    case GfxCommand::DynamicBatchMesh:
    {
        const GfxCmdDynamicBatchMesh::Rec mesh = Read<GfxCmdDynamicBatchMesh>(queue).record;
        // The two 64-bit values travel as pairs of 32-bit words, low word first: {1, 2} becomes
        // 0x0000000200000001.
        device.DynamicBatchMesh(mesh.matrix, mesh.vertices, mesh.firstVertex, mesh.vertexCount, mesh.indices,
                                mesh.indexCount, JoinWords(mesh.sourceLayout[0], mesh.sourceLayout[1]),
                                JoinWords(mesh.transformFlags[0], mesh.transformFlags[1]));
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::EndDynamicBatch:
        device.EndDynamicBatch(Read<GfxCmdUInt>(queue).value);
        return true;
    case GfxCommand::IncrementDrawCounter:
        device.IncrementDrawCounter();
        return true;
    case GfxCommand::ReleaseSharedMeshData:
        device.ReleaseSharedMeshData(
            static_cast<SharedMeshData*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::ReleaseSharedData:
        device.ReleaseSharedData(static_cast<SharedGfxData*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::ReleaseSharedPropertySheet:
        device.ReleaseSharedPropertySheet(
            static_cast<ShaderPropertySheet*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;

    default:
        // Nothing has been read from the queue at this point, so the skinning commands find their
        // payload untouched, and their answer tells the caller whether the command was known.
        return ExecuteSkinningCommand(command, queue);
    }
}
