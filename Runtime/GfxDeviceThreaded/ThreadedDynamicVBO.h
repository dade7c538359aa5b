#pragma once
// The threaded client's dynamic vertex buffer (GfxDeviceClient::GetDynamicVBO): while the client records, a chunk is
// written into plain staging memory on the main thread, and its release copies the written vertices and indices into
// the client's current queue (command 10133, then 10134 for the draw and 10135 for the end-of-frame recycling). The
// worker acquires a real chunk of the real device's dynamic vertex buffer, fills it from the queue and releases it, all
// in queue order, and later draws it; with the device lost it consumes the bytes and skips the draw. While the client
// forwards, all four operations act on the real device's buffer. Made by the client at construction and deleted with
// it. Threads: the main thread only; the real buffer is the worker's (or the owner's, forwarding).
#include "Runtime/GfxDevice/DynamicVBO.h"

#include <cstddef>
#include <cstdint>

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}
    ~ThreadedDynamicVBO() override;

    // Recording: staging memory of vertexStride x vertexCount and indexStride x indexCount bytes
    // (none for a count of 0); false, with render mode -1, when it cannot be had (a block the stream
    // cannot carry, memory refused).
    bool AcquireChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                      GfxPrimitiveType renderMode, DynamicVBOChunkMemory& out) override;
    // Recording: the chunk with the counts written, unless no vertex was written or indices were
    // asked for and none written; the staging memory is freed in every case.
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    // The draw of the last recorded chunk; the declaration must outlive the worker's draw.
    void DrawChunk(VertexDeclaration* declaration) override;
    void RecycleBuffers() override;

    // Bytes of staging memory held (tests: 0 between chunks).
    size_t GetStagedBytes() const { return m_VertexBytes + m_IndexBytes; }

private:
    void FreeStaging();
    DynamicVBO* RealVBO() const;

    GfxDeviceClient& m_Client;
    uint8_t* m_VertexData = nullptr; // TempAlloc
    size_t m_VertexBytes = 0;
    uint8_t* m_IndexData = nullptr; // TempAlloc
    size_t m_IndexBytes = 0;
    // The last release recorded its chunk: a draw follows it.
    bool m_ChunkRecorded = false;
};
