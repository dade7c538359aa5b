#pragma once
// The per-thread transient vertex and index buffers behind geometry that is rebuilt every frame
// (immediate drawing, dynamic batches, sprites, lines): each thread that reserves transient space has
// its own record (thread-local, also on one lock-free list so that all of them can be enumerated)
// with its current buffer of each target and the byte range of its last reservation. Geometry jobs
// take explicit buffers from a pool instead.
#include "Runtime/GfxDevice/GfxBuffer.h"

#include <cstdint>

class DynamicVBOScratchMemory;
class GfxDevice;
struct DynamicVBOChunk;

// A chunk's buffer as the device and geometry jobs see it. A record that is not explicit stands for
// the executing thread's current buffer of its target.
struct TransientBufferRef
{
    GfxBuffer* buffer = nullptr;
    uint8_t explicitBuffer = 0; // 1 for geometry-job buffers
    uint32_t target = 0;        // kGfxBufferTargetVertex, kGfxBufferTargetIndex, 0 none
    void* mapped = nullptr;     // where a geometry job writes; null for chunks
    uint32_t size = 0;          // bytes of a geometry-job buffer
    // The device's per-frame memory behind a thread's buffer (GfxDevice::CreateTransientBuffer), or
    // null; owned by the record that names the buffer.
    DynamicVBOScratchMemory* scratch = nullptr;
};

struct DynamicVBOThreadData
{
    TransientBufferRef vertex;
    TransientBufferRef index;
    uint64_t vertexWriteOffset = 0;
    uint64_t indexWriteOffset = 0;
    uint64_t vertexUsedEnd = 0;
    uint64_t indexUsedEnd = 0;
    GfxDevice* device = nullptr; // the device that made the buffers
    uint32_t deviceSerial = 0;   // and its serial: a later device may be made at its address
    DynamicVBOThreadData* nextRecord = nullptr;
};

// The bytes a new transient buffer of the target gets for a request: max(request, 1 MB) rounded to
// 64 KB for vertices, max(request, 128 KB) rounded to 2 KB for indices.
uint64_t GetTransientBufferSize(uint32_t target, uint64_t request);
// The bytes a geometry-job buffer of the target gets for a request (rounded to 64 KB and 2 KB).
uint64_t GetGeometryJobBufferSize(uint32_t target, uint64_t request);

// Reserves count * stride bytes in the calling thread's buffer of the target; the reference names
// that buffer (null buffer when the device made none) and *offset receives the chunk's byte offset.
// Reservations append within a frame: successive chunks share one buffer, each starting at the used
// end rounded up to its stride; one that does not fit replaces a too-small buffer and starts at 0.
// A buffer the device paired with scratch memory moves to fresh memory of the chunk's size at each
// reservation instead, and the chunk starts at 0.
// Any thread: each uses its own record, so no lock.
TransientBufferRef BeginDynamicGeometryChunk(GfxDevice& device, uint32_t target, uint32_t count, uint32_t stride,
                                             uint64_t* offset);
// Reserves a chunk of vertexCount vertices of vertexStride bytes and one of indexCount 16-bit
// indices in the calling thread's buffers, as chunk references a geometry job writes and a draw
// reads; false when the device made either buffer not.
bool BeginDynamicGeometryChunks(GfxDevice& device, uint32_t vertexCount, uint32_t vertexStride, uint32_t indexCount,
                                DynamicVBOChunk& vertices, DynamicVBOChunk& indices);
// The calling thread's record (made on first use).
DynamicVBOThreadData& GetDynamicVBOThreadData();
// An explicit record or target 0: the record itself; otherwise the executing thread's current buffer.
TransientBufferRef GetThreadTransientBuffer(const TransientBufferRef& record);
// 0 for explicit records and target 0, else the executing thread's write offset of the target.
uint64_t GetThreadTransientOffset(const TransientBufferRef& record);

// --- the geometry-job pool, the frame's end and the release: on the thread that drives the device,
// while no other thread reserves ---
// A mapped buffer of at least size bytes for a geometry job, from the pool (main thread), filled on
// job workers through its mapped pointer.
TransientBufferRef GetGeometryJobBuffer(GfxDevice& device, uint32_t target, uint32_t size);
// Buffers handed out since the last recycling (main thread).
uint32_t GetHandedOutGeometryJobBufferCount();
// Ends every handed-out buffer's write and returns it to the pool.
void RecycleGeometryJobBuffers(GfxDevice& device);

// The frame's end: geometry-job buffers return to the pool and every thread's reservations start at
// 0 again, so nothing written survives it.
void EndDynamicGeometryFrame(GfxDevice& device);
// Releases every thread's buffers and the pooled ones (graphics clean-up and before the device goes).
void ReleaseAllDynamicBuffers(GfxDevice& device);
