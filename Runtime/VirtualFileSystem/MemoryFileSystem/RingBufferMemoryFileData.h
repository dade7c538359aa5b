#pragma once
// A bounded stream of bytes that one thread writes while another reads (the archive converter
// writes converted data here as its reader consumes it). The stream position of a byte is its index
// since the first byte ever written. Bytes travel in chunks (at the class). Threads: exactly one
// writer (Write, FinishWriting) and one reader (Read, DiscardBefore) at a time; the remaining calls
// from either. With blocking on, a reader waits for data and a writer for a free chunk; switching
// blocking off releases both.
#include "Runtime/ThreadPrimitives/CappedSemaphore.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

#include <atomic>
#include <cstdint>

// The writer fills its current chunk and publishes it when full (or at FinishWriting); the reader
// reads published bytes without consuming them and hands chunks it no longer needs back with
// DiscardBefore, which recycles them for the writer. Once SetUnbounded(false) is called at most the
// chunk limit of chunks stay alive.
class RingBufferMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint32_t kChunkSize = 32768;
    static constexpr uint32_t kInitialChunkLimit = 4;

    // Allocate with QUARN_NEW_ARGS under the same label; chunks are allocated under it too.
    explicit RingBufferMemoryFileData(MemLabelId label);

    // A stream has no contiguous contents: false.
    bool LockData(void*& data) override;
    void UnlockData(void* data) override;
    // Published bytes from position on; 0 before the discarded bytes. Waits for more only while
    // blocking is on and writing has not finished.
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    // Writer thread. The position is ignored: bytes append to the stream. Fewer bytes than asked
    // when no chunk can be had (limit reached without blocking); 0 once writing has finished.
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    // Streams are not resized: does nothing.
    void SetSize(uint64_t size) override;
    // Discarded plus published bytes (the writer's unpublished chunk does not count).
    uint64_t GetSize() override;
    // Streams are not copied: null.
    MemoryFileData* Clone() override;

    // Reader thread. Chunks that lie wholly before position go back to the writer, once position
    // is at least one chunk beyond the discarded bytes.
    void DiscardBefore(uint64_t position);
    // Writer thread, after its last Write: publishes the partial chunk; later writes are refused.
    void FinishWriting();
    void SetBlocking(bool blocking);
    void SetUnbounded(bool unbounded);
    // The limit only rises.
    void RaiseChunkLimit(uint32_t count);

    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }
    uint64_t GetDiscardedBytes();
    uint32_t GetAllocatedChunkCount();

protected:
    ~RingBufferMemoryFileData() override;

private:
    uint8_t* AcquireChunk();
    void PublishCurrentChunk(uint32_t bytes);

    MemLabelId m_ChunkLabel;

    // Writer thread only.
    uint8_t* m_CurrentChunk = nullptr;
    uint32_t m_CurrentChunkBytes = 0;

    Mutex m_RetainedMutex;
    dynamic_array<uint8_t*> m_Retained; // guarded by m_RetainedMutex; published chunks in stream order
    uint64_t m_DiscardedBytes = 0;      // guarded by m_RetainedMutex; stream position of m_Retained[0]
    uint64_t m_FilledBytes = 0;         // guarded by m_RetainedMutex; bytes in m_Retained

    Mutex m_FreeMutex;
    dynamic_array<uint8_t*> m_Free;             // guarded by m_FreeMutex
    uint32_t m_AllocatedChunks = 0;             // guarded by m_FreeMutex
    uint32_t m_ChunkLimit = kInitialChunkLimit; // guarded by m_FreeMutex
    bool m_Unbounded = true;                    // guarded by m_FreeMutex

    // Set under m_RetainedMutex, so a reader that finds no data sees it together with the last
    // published bytes.
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Blocking{false};

    // Capped at 1: a signal given while nobody waits is remembered once.
    CappedSemaphore m_DataAvailable{1};  // a chunk was published or writing finished
    CappedSemaphore m_SpaceAvailable{1}; // chunks went back to the free list
};
