#pragma once
// Short-lived GPU-visible memory carved off the end of a few large Metal buffers (the chunks). A
// frame's first allocation starts a chunk afresh, stamped with the frame index; a chunk is rewritten
// only once the GPU completed that frame. The pool grows up to its maximum and trims every 60
// frames; a chunk in flight when its scratch buffer goes waits on the deferred list.
//
// Threads: Allocate from any thread (under the instance's lock); FrameUpdate and the deferred list
// on the thread that ends the frame.
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <cstdint>
#include <deque>
#include <string>

class MTLBuffer;

// What Allocate hands its caller: the piece's buffer (retained: the caller releases it), where in it
// the piece starts and the frame it was taken in.
struct MetalScratchAllocation
{
    MTLBuffer* buffer = nullptr;
    uint64_t storageMode = 0;
    void* contents = nullptr; // the chunk's CPU base, null for private storage
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t frame = 0;
};

class MetalScratchBuffer
{
public:
    static constexpr uint32_t kAlignment = 64;

    struct Chunk
    {
        int32_t identifier = 0;
        uint64_t resourceOptions = 0;
        MTLBuffer* buffer = nullptr;
        int32_t frame = 0;
        uint32_t used = 0;
        uint32_t length = 0;
        void* contents = nullptr;
    };

    MetalScratchBuffer(uint32_t identifier, uint32_t minimumChunkSize, uint32_t maximumChunks,
                       uint32_t minimumChunksKept, uint64_t resourceOptions);
    virtual ~MetalScratchBuffer();
    MetalScratchBuffer(const MetalScratchBuffer&) = delete;
    MetalScratchBuffer& operator=(const MetalScratchBuffer&) = delete;

    // A CPU pointer to size bytes (null when no chunk could hold them, or for private storage);
    // the record, when given, says where the piece is.
    void* Allocate(uint32_t size, MetalScratchAllocation* allocation, uint32_t alignment);
    // Once per device frame index: statistics, then trimming.
    void FrameUpdate();
    void ReleaseAll();

    // For tests and diagnostics.
    size_t GetChunkCount() const;
    const Chunk* GetCurrentChunk() const { return m_Current; }
    int32_t GetReuseThreshold() const { return m_ReuseThreshold; }
    const std::string& GetLabel() const { return m_Label; }

private:
    void AcquireChunk(uint32_t size);
    void SetChunkBuffer(Chunk& chunk, uint32_t size);
    void Trim();

    uint32_t m_Identifier;
    uint64_t m_ResourceOptions;
    std::string m_Label;
    int32_t m_ChunkLabelCounter = -1;
    int32_t m_LastFrame = -1;
    uint32_t m_MinimumChunkSize;
    uint32_t m_MaximumChunks;
    uint32_t m_MinimumChunksKept;
    int32_t m_ReuseThreshold = 0;
    uint32_t m_FramesCounted = 0;
    uint32_t m_ChunksBegunCounted = 0;
    uint32_t m_ChunksBegunThisFrame = 0;
    uint32_t m_AverageChunksPerFrame = 0;
    double m_StatisticsStart = 0.0;
    int32_t m_TrimMinimum = 1;
    int32_t m_TrimCounter = 0;
    Chunk* m_Current = nullptr;
    std::deque<Chunk*> m_Free; // oldest use at the front
    mutable Mutex m_Lock;
};

// Whether the GPU completed the frame that last used the chunk.
bool IsScratchChunkCompleted(const MetalScratchBuffer::Chunk& chunk);
// Frees the deferred chunks whose frames completed; without force only on every tenth frame index.
void ReleaseDeferredScratchChunks(bool force);
size_t GetDeferredScratchChunkCount();
