#pragma once
// The per-device buffer for transient geometry (dynamic batches, immediate drawing, UI): a caller
// acquires a chunk of vertex and 16-bit index memory, writes it, releases it with the counts it
// wrote and draws it. Obtained through GfxDevice::GetDynamicVBO; each device makes its own kind.
// Used on the thread that owns the device, one chunk at a time.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class GfxBuffer;
class GfxDevice;
class VertexDeclaration;

// A range of a dynamic buffer: the buffer, a byte offset within it and the memory already mapped
// for it (null when the writer maps it). A reference of kind kDynamicVBOChunkVertices or
// kDynamicVBOChunkIndices that names no buffer stands for the device's current dynamic buffer of
// that kind (ResolveBufferReference).
enum DynamicVBOChunkKind : uint32_t
{
    kDynamicVBOChunkNone = 0,
    kDynamicVBOChunkVertices = 1,
    kDynamicVBOChunkIndices = 2,
};

struct DynamicVBOChunk
{
    GfxBuffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0; // bytes
    uint32_t kind = kDynamicVBOChunkNone;
    uint32_t reserved = 0;
    void* mapped = nullptr;
};
static_assert(sizeof(DynamicVBOChunk) == 32, "the command stream copies chunk references as 32 bytes");

// Where an acquired chunk is written.
struct DynamicVBOChunkMemory
{
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
};

// The last chunk the buffer handed out, as the threaded device reads it. The threaded client copies
// the record whole into its command stream, so its layout is fixed (checked below).
struct DynamicVBOChunkRecord
{
    DynamicVBOChunk vertexChunk;
    DynamicVBOChunk indexChunk;
    uint32_t vertexStride = 0;
    uint32_t indexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t renderMode = -1; // a GfxPrimitiveType; -1 none
    bool hasIndices = false;
};
static_assert(sizeof(DynamicVBOChunkRecord) == 88 && offsetof(DynamicVBOChunkRecord, vertexStride) == 64 &&
                  offsetof(DynamicVBOChunkRecord, indexStride) == 68 &&
                  offsetof(DynamicVBOChunkRecord, vertexCount) == 72 &&
                  offsetof(DynamicVBOChunkRecord, indexCount) == 76 &&
                  offsetof(DynamicVBOChunkRecord, renderMode) == 80,
              "chunk record fields at the offsets the command stream uses");

class DynamicVBO
{
public:
    virtual ~DynamicVBO();

    // True when the chunk was granted (memory for vertexCount vertices and indexCount indices).
    virtual bool AcquireChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                              GfxPrimitiveType renderMode, DynamicVBOChunkMemory& out) = 0;
    // Ends the write of the acquired chunk with the counts written (at most those acquired).
    virtual void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) = 0;
    // Draws the last released chunk.
    virtual void DrawChunk(VertexDeclaration* declaration) = 0;
    // End of frame: the memory of this frame's chunks may be reused.
    virtual void RecycleBuffers() = 0;

    const DynamicVBOChunkRecord& GetLastChunk() const { return m_LastChunk; }

protected:
    // The record of a granted chunk, as every buffer keeps it.
    void RecordAcquiredChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                             GfxPrimitiveType renderMode);
    // The granted chunk's buffers and byte sizes (the index chunk only when the chunk has indices).
    void RecordChunkBuffers(GfxBuffer* vertices, size_t vertexBytes, GfxBuffer* indices, size_t indexBytes);
    // The counts written, never more than acquired.
    void RecordReleasedCounts(uint32_t vertexCount, uint32_t indexCount);
    // Draws the last released chunk from the buffers it was written to; quads without indices are
    // two triangles each of the device's shared quad indices (no device draws quads).
    void DrawLastChunk(GfxDevice& device, GfxBuffer* vertices, GfxBuffer* indices, VertexDeclaration* declaration);

    DynamicVBOChunkRecord m_LastChunk;
};
