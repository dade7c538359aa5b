#pragma once
// What a device keeps for each resource ID (a texture ID's texture record or native object), read by
// any thread without a lock. IDs 0 to 0xFFFFF name a chunk (ID >> 10) and an entry in it (ID & 0x3FF);
// chunks of 1024 entries are made zeroed on first write and, once published, stay until
// ClearResourceIDMap. Two maps exist for the process (GetGfxResourceIDMap): the devices use the first,
// the second is made and cleared with it.
//
// Threads: GetResource from any thread; SetResource and SwapResources from the thread that owns the
// real device; chunk creation is serialised by the map's lock.
#include "Runtime/ThreadPrimitives/Semaphore.h"

#include <atomic>
#include <cstdint>

// A lock of a waiter count and a semaphore: taking and releasing it uncontended is one atomic add
// each, and only a thread that finds it held waits on the semaphore.
class GfxResourceLock
{
public:
    GfxResourceLock() = default;
    GfxResourceLock(const GfxResourceLock&) = delete;
    GfxResourceLock& operator=(const GfxResourceLock&) = delete;

    void Lock()
    {
        if (m_Waiters.fetch_add(1, std::memory_order_acq_rel) > 0)
            m_Semaphore.WaitForSignal();
    }
    void Unlock()
    {
        if (m_Waiters.fetch_sub(1, std::memory_order_acq_rel) > 1)
            m_Semaphore.Signal();
    }

    class AutoLock
    {
    public:
        explicit AutoLock(GfxResourceLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        GfxResourceLock& m_Lock;
    };

private:
    std::atomic<int32_t> m_Waiters{0};
    Semaphore m_Semaphore;
};

class GfxResourceIDMap
{
public:
    static constexpr uint32_t kChunkCount = 1024;
    static constexpr uint32_t kEntriesPerChunk = 1024;
    static constexpr uint32_t kMaxResourceID = 0xFFFFF;
    // An entry is one pointer; acquire and release order publish what it points to with it.
    using Entry = std::atomic<void*>;

    // A static map keeps its chunks when destroyed (the process's maps, whose chunks
    // ClearResourceIDMap frees at shutdown).
    explicit GfxResourceIDMap(bool isStatic = false);
    ~GfxResourceIDMap();
    GfxResourceIDMap(const GfxResourceIDMap&) = delete;
    GfxResourceIDMap& operator=(const GfxResourceIDMap&) = delete;

    // Null for an ID whose chunk was never made (none is made here); an ID past kMaxResourceID is
    // reported and reads null.
    void* GetResource(uint32_t id) const
    {
        if (id > kMaxResourceID) [[unlikely]]
        {
            ReportOutOfRange("GetResource", id, __LINE__);
            return nullptr;
        }
        const Entry* chunk = m_Chunks[id >> 10].load(std::memory_order_seq_cst);
        return chunk != nullptr ? chunk[id & (kEntriesPerChunk - 1)].load(std::memory_order_acquire) : nullptr;
    }
    // Makes the ID's chunk when needed; an ID past kMaxResourceID is reported and nothing is stored.
    void SetResource(uint32_t id, void* entry)
    {
        if (id > kMaxResourceID) [[unlikely]]
        {
            ReportOutOfRange("SetResource", id, __LINE__);
            return;
        }
        Entry* chunk = m_Chunks[id >> 10].load(std::memory_order_seq_cst);
        if (chunk == nullptr)
            chunk = GetOrCreateChunk(id >> 10);
        chunk[id & (kEntriesPerChunk - 1)].store(entry, std::memory_order_release);
    }
    // The chunk, made zeroed and published under the map's lock when it does not exist.
    Entry* GetOrCreateChunk(uint32_t chunkIndex);
    // a's entry under b and b's under a. An ID out of range is reported for its read and its write,
    // and the other ID keeps its entry (the out-of-range read is null: storing it would lose it).
    void SwapResources(uint32_t a, uint32_t b);
    // Frees every chunk: each entry reads null again.
    void ClearResourceIDMap();

    // Chunks made (diagnostics and tests).
    uint32_t GetChunkCount() const;
    bool HasChunk(uint32_t chunkIndex) const
    {
        return chunkIndex < kChunkCount && m_Chunks[chunkIndex].load(std::memory_order_seq_cst) != nullptr;
    }

    // "Resource ID out of range in %s: %u (max is %u)", as an error placed in this header.
    static void ReportOutOfRange(const char* operation, uint32_t id, int line);

private:
    std::atomic<Entry*> m_Chunks[kChunkCount];
    int32_t m_IsStatic;
    GfxResourceLock m_CreationLock;
};

// The process's maps: 0 the devices' map, 1 the second one. Made on first use and destroyed at exit.
GfxResourceIDMap& GetGfxResourceIDMap(int32_t index = 0);
// Clears both maps (the device's shutdown).
void ClearGfxResourceIDMaps();
