#pragma once
// The threaded client's dynamic vertex buffer (GfxDeviceClient::GetDynamicVBO). While the client records, a chunk is
// written in the command queue itself: the acquire places command 10133 and the room of its bytes, the release fills in
// the counts, the draw (10134) goes out with the next block of commands; a chunk too large for that, or one of a
// display list, is staged in plain memory and copied into the current queue at its release. 10135 recycles at the
// frame's end. The worker fills a real chunk of the real device's buffer from the queue in queue order and later draws
// it; with the device lost it reads past the bytes and skips the draw. Forwarding, all four act on the real device's
// buffer. Made by the client at construction, deleted with it. Threads: the main thread only; the real buffer is the
// worker's.
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDeviceThreaded/GfxChunkCommand.h"

#include <cstddef>
#include <cstdint>

class GfxDeviceClient;
class ThreadedStreamBuffer;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}
    ~ThreadedDynamicVBO() override;

    // Recording: room of vertexStride x vertexCount and indexStride x indexCount bytes (none for a count
    // of 0), in the command queue or staged; false, with render mode -1, when it cannot be had (a block
    // the stream cannot carry, memory refused). Nothing else may be recorded until the release: a chunk
    // whose command another operation published meanwhile is copied again at its release, and lost
    // with an error when the ring went round over it.
    bool AcquireChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                      GfxPrimitiveType renderMode, DynamicVBOChunkMemory& out) override;
    // Recording: the chunk with the counts written, unless no vertex was written or indices were
    // asked for and none written (an in-place chunk is then read past); staging memory is freed in
    // every case.
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    // The draw of the last recorded chunk; the declaration must outlive the worker's draw.
    void DrawChunk(VertexDeclaration* declaration) override;
    void RecycleBuffers() override;

    // Bytes of staging memory held (tests: 0 between chunks).
    size_t GetStagedBytes() const { return m_VertexBytes + m_IndexBytes; }
    // Largest chunk written in place: a larger one is staged.
    static constexpr uint32_t kMaxPlacedBytes = GfxCmdDynamicVBOChunkRec::kBytesWithoutRelease;

private:
    // A chunk written in place: its queue, the count and position its command starts at, its record and its bytes.
    struct PlacedChunk
    {
        ThreadedStreamBuffer* queue = nullptr;
        uint32_t startCount = 0;
        uint8_t* record = nullptr;
        uint8_t* data = nullptr;
        uint32_t blockBytes = 0;
        uint32_t indexOffset = 0;
    };

    bool PlaceInQueue(uint64_t vertexBytes, uint64_t indexBytes, DynamicVBOChunkMemory& out);
    void ReleasePlaced(const DynamicVBOChunkRecord& chunk);
    void WriteCopiedChunk(const DynamicVBOChunkRecord& chunk, const uint8_t* vertices, const uint8_t* indices);
    void FreeStaging();
    DynamicVBO* RealVBO() const;

    GfxDeviceClient& m_Client;
    uint8_t* m_VertexData = nullptr; // TempAlloc
    size_t m_VertexBytes = 0;
    uint8_t* m_IndexData = nullptr; // TempAlloc
    size_t m_IndexBytes = 0;
    PlacedChunk m_Placed;
    // The last release recorded its chunk: a draw follows it.
    bool m_ChunkRecorded = false;
};
