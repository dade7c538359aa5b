/*
 * Supplies vertex and index buffers for geometry rewritten every frame, in two ways. Each thread
 * appends chunks to buffers in its own record, found through a thread-local pointer, while
 * geometry jobs get whole mapped buffers from a shared pool. The records are also linked in one
 * list, so that EndDynamicGeometryFrame can rewind them and ReleaseAllDynamicBuffers can empty
 * them from a single thread. The pool and those two walks take no lock: no other thread may use
 * this state meanwhile.
 */
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/DynamicVBOScratchMemory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <atomic>

namespace TransientGeometryBuffersCpp
{
constexpr uint64_t kVertexMinimum = 1024 * 1024;
constexpr uint64_t kVertexGranule = 64 * 1024;
constexpr uint64_t kIndexMinimum = 128 * 1024;
constexpr uint64_t kIndexGranule = 2 * 1024;
// The largest size a 32-bit byte count holds.
constexpr uint64_t kLargestBuffer = 0xFFFFFFFFu;

// Records are only ever pushed here, not unlinked, so a walk can follow nextRecord while another
// thread adds one.
std::atomic<DynamicVBOThreadData*> s_Records{nullptr};
thread_local DynamicVBOThreadData* t_Record = nullptr;

struct GeometryJobPool
{
    dynamic_array<TransientBufferRef> free{kMemGfxDevice};
    // Buffers given out since the last recycling; a buffer is in one of the two arrays at a time.
    dynamic_array<TransientBufferRef> handedOut{kMemGfxDevice};
};
// Null until the first job buffer is requested, and again after ReleaseAllDynamicBuffers.
GeometryJobPool* s_Pool = nullptr;

// Divides instead of masking bits because the granule can be a vertex stride: 100 rounded to 12
// gives 108. The granule must not be 0.
uint64_t RoundUp(uint64_t value, uint64_t granule)
{
    return (value + granule - 1) / granule * granule;
}

GfxBuffer* CreateBuffer(GfxDevice& device, uint32_t target, uint64_t size)
{
    // Checked before the narrowing below, which would turn 2^32 into 0.
    if (size > kLargestBuffer)
        return nullptr;
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(size);
    desc.target = target;
    desc.mode = kGfxBufferModeDynamic;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.SetBufferData(buffer, nullptr, desc.size);
    return buffer;
}

// A thread's buffer through the device's transient-buffer creation: storage of its own when the
// device pairs it with no scratch memory.
GfxBuffer* CreateThreadBuffer(GfxDevice& device, uint32_t target, uint64_t size, DynamicVBOScratchMemory** scratch)
{
    *scratch = nullptr;
    if (size > kLargestBuffer)
        return nullptr;
    GfxBuffer* buffer = device.CreateTransientBuffer(size, target, scratch);
    if (buffer != nullptr && *scratch == nullptr)
        device.SetBufferData(buffer, nullptr, static_cast<size_t>(size));
    return buffer;
}

// Copes with either pointer being null and clears both, so a second call does nothing.
void ReleaseRef(GfxDevice& device, TransientBufferRef& ref)
{
    // The scratch memory goes first: it may hold the buffer's storage.
    if (ref.scratch != nullptr)
        QUARN_DELETE(ref.scratch, kMemGfxDevice);
    ref.scratch = nullptr;
    if (ref.buffer != nullptr)
        device.ReleaseBuffer(ref.buffer);
    ref.buffer = nullptr;
}
} // namespace TransientGeometryBuffersCpp
using namespace TransientGeometryBuffersCpp;

// The minimum applies before the rounding: 100 vertex bytes give 1 MiB, and 1,100,000 give 17
// granules, 1,114,112 bytes.
uint64_t GetTransientBufferSize(uint32_t target, uint64_t request)
{
    return target == kGfxBufferTargetIndex ? RoundUp(std::max(request, kIndexMinimum), kIndexGranule)
                                           : RoundUp(std::max(request, kVertexMinimum), kVertexGranule);
}

// Unlike the thread buffers these have no minimum: 100 vertex bytes take one 64 KiB granule.
uint64_t GetGeometryJobBufferSize(uint32_t target, uint64_t request)
{
    return RoundUp(request, target == kGfxBufferTargetIndex ? kIndexGranule : kVertexGranule);
}

DynamicVBOThreadData& GetDynamicVBOThreadData()
{
    if (t_Record == nullptr)
    {
        t_Record = new DynamicVBOThreadData();
        DynamicVBOThreadData* head = s_Records.load(std::memory_order_relaxed);
        // A failed exchange loads the current head, so the link is set again on each try. The
        // release order publishes the record's contents to the acquire loads that start the walks.
        do
            t_Record->nextRecord = head;
        while (!s_Records.compare_exchange_weak(head, t_Record, std::memory_order_release, std::memory_order_relaxed));
    }
    return *t_Record;
}

// Places a chunk in one of three ways: at offset 0 of newly acquired scratch memory, behind the
// previous chunk, or at 0 of a buffer that is kept or created. A null buffer in the result means
// creation failed.
TransientBufferRef BeginDynamicGeometryChunk(GfxDevice& device, uint32_t target, uint32_t count, uint32_t stride,
                                             uint64_t* offset)
{
    DynamicVBOThreadData& data = GetDynamicVBOThreadData();
    const bool indices = target == kGfxBufferTargetIndex;
    TransientBufferRef& ref = indices ? data.index : data.vertex;
    uint64_t& writeOffset = indices ? data.indexWriteOffset : data.vertexWriteOffset;
    uint64_t& usedEnd = indices ? data.indexUsedEnd : data.vertexUsedEnd;
    // A 64-bit product, so a large count cannot wrap to a small size that appears to fit.
    const uint64_t size = uint64_t{count} * stride;
    ref.target = target;
    if (data.device != nullptr && (data.device != &device || data.deviceSerial != device.GetDeviceSerial()))
    {
        // Buffers of another device (or of one gone before this one was made at its address) are not
        // this device's to use.
        ref.buffer = nullptr;
        // Both targets share one device field, which is about to change. Clearing just the
        // requested one would make the other pass as this device's on its next use.
        data.vertex.buffer = data.index.buffer = nullptr;
        data.vertex.scratch = data.index.scratch = nullptr;
    }
    data.device = &device;
    data.deviceSerial = device.GetDeviceSerial();
    // Rounded to a multiple of the stride so the offset is a whole number of elements, even after
    // a chunk of another stride. With 228 bytes used, a stride of 32 starts at 256. A stride of 0
    // would divide by zero.
    const uint64_t start = stride != 0 ? RoundUp(usedEnd, stride) : usedEnd;
    if (ref.buffer != nullptr && ref.scratch != nullptr)
    {
        device.AcquireTransientChunk(ref.scratch, ref.buffer, static_cast<uint32_t>(std::min(size, kLargestBuffer)));
        writeOffset = 0;
        usedEnd = size;
    }
    else if (ref.buffer != nullptr && start + size <= ref.buffer->GetSize())
    {
        writeOffset = start;
        usedEnd = start + size;
    }
    else
    {
        // A buffer that is merely too full is kept and written from 0 again; one too small for
        // this chunk alone is replaced.
        if (ref.buffer == nullptr || ref.buffer->GetSize() < size)
        {
            ReleaseRef(device, ref);
            ref.buffer = CreateThreadBuffer(device, target, GetTransientBufferSize(target, size), &ref.scratch);
            if (ref.buffer != nullptr && ref.scratch != nullptr)
                device.AcquireTransientChunk(ref.scratch, ref.buffer,
                                             static_cast<uint32_t>(std::min(size, kLargestBuffer)));
        }
        // Set even when creation failed. The null buffer then leads the next call back to this
        // branch for another try.
        writeOffset = 0;
        usedEnd = size;
    }
    if (offset != nullptr)
        *offset = writeOffset;
    // The scratch memory is left out of the copy, as the thread's record owns it.
    TransientBufferRef chunk;
    chunk.buffer = ref.buffer;
    chunk.target = target;
    return chunk;
}

bool BeginDynamicGeometryChunks(GfxDevice& device, uint32_t vertexCount, uint32_t vertexStride, uint32_t indexCount,
                                DynamicVBOChunk& vertices, DynamicVBOChunk& indices)
{
    uint64_t vertexOffset = 0;
    uint64_t indexOffset = 0;
    const TransientBufferRef vertexRef =
        BeginDynamicGeometryChunk(device, kGfxBufferTargetVertex, vertexCount, vertexStride, &vertexOffset);
    const TransientBufferRef indexRef = BeginDynamicGeometryChunk(device, kGfxBufferTargetIndex, indexCount, 2, &indexOffset);
    // Tested after both calls, so on failure the thread's offsets may have moved while the two
    // output chunks stay unwritten.
    if (vertexRef.buffer == nullptr || indexRef.buffer == nullptr)
        return false;
    vertices.buffer = vertexRef.buffer;
    // Fits 32 bits: a nonzero offset comes only from the branch that compared it with the buffer's
    // size.
    vertices.offset = static_cast<uint32_t>(vertexOffset);
    vertices.size = vertexCount * vertexStride;
    vertices.kind = kDynamicVBOChunkVertices;
    indices.buffer = indexRef.buffer;
    indices.offset = static_cast<uint32_t>(indexOffset);
    indices.size = indexCount * 2;
    indices.kind = kDynamicVBOChunkIndices;
    return true;
}

// Resolves a record to the calling thread's current buffer, so it has to run on the thread that
// began the chunk. Explicit records, such as those of the job pool, and records without a target
// come back unchanged.
TransientBufferRef GetThreadTransientBuffer(const TransientBufferRef& record)
{
    if (record.explicitBuffer != 0 || record.target == 0)
        return record;
    DynamicVBOThreadData& data = GetDynamicVBOThreadData();
    TransientBufferRef copy = record;
    copy.buffer = record.target == kGfxBufferTargetIndex ? data.index.buffer : data.vertex.buffer;
    return copy;
}

// Gives the start of the thread's latest chunk for the target; the next begin for that target
// overwrites it.
uint64_t GetThreadTransientOffset(const TransientBufferRef& record)
{
    if (record.explicitBuffer != 0 || record.target == 0)
        return 0;
    DynamicVBOThreadData& data = GetDynamicVBOThreadData();
    return record.target == kGfxBufferTargetIndex ? data.indexWriteOffset : data.vertexWriteOffset;
}

TransientBufferRef GetGeometryJobBuffer(GfxDevice& device, uint32_t target, uint32_t size)
{
    if (s_Pool == nullptr)
        s_Pool = new GeometryJobPool();
    const uint64_t rounded = GetGeometryJobBufferSize(target, size);
    TransientBufferRef record;
    record.explicitBuffer = 1;
    record.target = target;
    // The smallest pooled buffer of the target that is large enough.
    dynamic_array<TransientBufferRef>& free = s_Pool->free;
    auto best = free.end();
    // The strict comparison keeps the first of equal sizes. A vertex request of 100,000 rounds to
    // 128 KiB, so of free buffers of 64, 256 and 128 KiB the last is taken.
    for (auto it = free.begin(); it != free.end(); ++it)
        if (it->target == target && it->size >= rounded && (best == free.end() || it->size < best->size))
            best = it;
    if (best != free.end())
    {
        // Copied out before the erase, which invalidates the iterator. The size is the pooled
        // buffer's, possibly more than was asked for.
        record.buffer = best->buffer;
        record.size = best->size;
        free.erase(best);
    }
    else
    {
        record.buffer = CreateBuffer(device, target, rounded);
        record.size = static_cast<uint32_t>(std::min(rounded, kLargestBuffer));
    }
    // A failed buffer is not entered in handedOut. A vertex request near 4 GiB ends here, as
    // rounding takes it to 2^32, beyond the limit.
    if (record.buffer == nullptr)
        return TransientBufferRef();
    // Mapped before the push, since handedOut stores a copy and RecycleGeometryJobBuffers needs
    // the pointer to know a write is open.
    record.mapped = device.BeginBufferWrite(record.buffer, 0, record.size);
    s_Pool->handedOut.push_back(record);
    return record;
}

uint32_t GetHandedOutGeometryJobBufferCount()
{
    return s_Pool != nullptr ? static_cast<uint32_t>(s_Pool->handedOut.size()) : 0u;
}

void RecycleGeometryJobBuffers(GfxDevice& device)
{
    if (s_Pool == nullptr)
        return;
    for (TransientBufferRef record : s_Pool->handedOut)
    {
        // The write must end before the buffer is free again, because the next request that takes
        // it begins a new one.
        if (record.mapped != nullptr)
            device.EndBufferWrite(record.buffer, record.size);
        record.mapped = nullptr;
        s_Pool->free.push_back(record);
    }
    s_Pool->handedOut.clear();
}

// Rewinds the offsets but keeps the buffers, so the next frame's chunks start at 0 without new
// allocations. Job pointers from this frame are invalid afterwards.
void EndDynamicGeometryFrame(GfxDevice& device)
{
    RecycleGeometryJobBuffers(device);
    for (DynamicVBOThreadData* data = s_Records.load(std::memory_order_acquire); data != nullptr; data = data->nextRecord)
    {
        data->vertexWriteOffset = data->indexWriteOffset = 0;
        data->vertexUsedEnd = data->indexUsedEnd = 0;
    }
}

void ReleaseAllDynamicBuffers(GfxDevice& device)
{
    // Moves the handed-out buffers to the free array first, so the one loop below releases them
    // too.
    RecycleGeometryJobBuffers(device);
    if (s_Pool != nullptr)
    {
        for (TransientBufferRef& record : s_Pool->free)
            ReleaseRef(device, record);
        delete s_Pool;
        s_Pool = nullptr;
    }
    for (DynamicVBOThreadData* data = s_Records.load(std::memory_order_acquire); data != nullptr; data = data->nextRecord)
    {
        // A buffer may go back only to the device that made it, hence the address and serial
        // check. The record is reset either way but stays in the list, as its thread still points
        // to it.
        if (data->device == &device && data->deviceSerial == device.GetDeviceSerial())
        {
            ReleaseRef(device, data->vertex);
            ReleaseRef(device, data->index);
        }
        data->vertex = TransientBufferRef();
        data->index = TransientBufferRef();
        data->vertexWriteOffset = data->indexWriteOffset = 0;
        data->vertexUsedEnd = data->indexUsedEnd = 0;
        data->device = nullptr;
        data->deviceSerial = 0;
    }
}
