/*
 * Holds the slower operations of a two-level table from resource ID to pointer: making chunks,
 * swapping entries, freeing and reporting. Chunk creation and clearing take m_CreationLock, while
 * lookups read the atomic chunk pointers without it. Freeing does not wait for such readers, so
 * clearing must not overlap any use of the map.
 */
#include "Runtime/GfxDevice/GfxResourceIDMap.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <new>

namespace GfxResourceIDMapCpp
{
// Messages name the header, where the lookups the engine inlines live.
const char* const kSourceFile = "./Runtime/GfxDevice/GfxResourceIDMap.h";
// A chunk starts on a cache line.
constexpr size_t kChunkAlignment = 64;

void FreeChunk(GfxResourceIDMap::Entry* chunk)
{
    if (chunk != nullptr)
        FreeWithLabel(chunk, kMemGfxDevice);
}
} // namespace GfxResourceIDMapCpp

GfxResourceIDMap::GfxResourceIDMap(bool isStatic) : m_IsStatic(isStatic ? 1 : 0)
{
    // Relaxed order is enough, as no other thread can use the map during its construction.
    for (std::atomic<Entry*>& chunk : m_Chunks)
        chunk.store(nullptr, std::memory_order_relaxed);
}

GfxResourceIDMap::~GfxResourceIDMap()
{
    if (m_IsStatic != 0)
        return;
    for (std::atomic<Entry*>& chunk : m_Chunks)
        GfxResourceIDMapCpp::FreeChunk(chunk.exchange(nullptr, std::memory_order_seq_cst));
}

GfxResourceIDMap::Entry* GfxResourceIDMap::GetOrCreateChunk(uint32_t chunkIndex)
{
    // SetResource stays inside this bound: its largest ID, 0xFFFFF, shifted right by 10 is 1023,
    // the last chunk.
    QUARN_FAIL_RETURN_IF(chunkIndex >= kChunkCount, nullptr,
                         Format("GetOrCreateChunk: chunk %u out of range (max is %u)", chunkIndex, kChunkCount - 1)
                             .c_str());
    GfxResourceLock::AutoLock lock(m_CreationLock);
    // Loaded again under the lock, because another thread may have published the chunk since the
    // caller's unlocked check; a second one would replace it and lose its entries.
    Entry* chunk = m_Chunks[chunkIndex].load(std::memory_order_seq_cst);
    if (chunk == nullptr)
    {
        void* memory = AllocateZeroedWithLabel(kEntriesPerChunk, sizeof(Entry), GfxResourceIDMapCpp::kChunkAlignment,
                                               kMemGfxDevice, kAllocateOptionNone, __FILE__, __LINE__);
        chunk = static_cast<Entry*>(memory);
        for (uint32_t i = 0; i < kEntriesPerChunk; ++i)
            new (&chunk[i]) Entry(nullptr);
        // Readers see the chunk only once it is zeroed.
        m_Chunks[chunkIndex].store(chunk, std::memory_order_seq_cst);
    }
    return chunk;
}

void GfxResourceIDMap::SwapResources(uint32_t a, uint32_t b)
{
    // Both entries are read before either is written. An ID whose chunk was never made reads null,
    // and writing to it below makes the chunk.
    void* entryA = GetResource(a);
    void* entryB = GetResource(b);
    if (a > kMaxResourceID || b > kMaxResourceID)
    {
        // Reported in the order of the writes below, b then a. With GetResource's own report, one
        // bad ID gives two errors.
        if (b > kMaxResourceID)
            ReportOutOfRange("SetResource", b, __LINE__);
        if (a > kMaxResourceID)
            ReportOutOfRange("SetResource", a, __LINE__);
        return;
    }
    SetResource(b, entryA);
    SetResource(a, entryB);
}

void GfxResourceIDMap::ClearResourceIDMap()
{
    GfxResourceLock::AutoLock lock(m_CreationLock);
    // The exchange takes the pointer out before the chunk is freed, so a later lookup finds null
    // and a later write makes a new chunk.
    for (std::atomic<Entry*>& chunk : m_Chunks)
        GfxResourceIDMapCpp::FreeChunk(chunk.exchange(nullptr, std::memory_order_seq_cst));
}

uint32_t GfxResourceIDMap::GetChunkCount() const
{
    uint32_t count = 0;
    for (const std::atomic<Entry*>& chunk : m_Chunks)
    {
        if (chunk.load(std::memory_order_seq_cst) != nullptr)
            ++count;
    }
    return count;
}

void GfxResourceIDMap::ReportOutOfRange(const char* operation, uint32_t id, int line)
{
    LogWithMode(kModeError,
                Format("Resource ID out of range in %s: %u (max is %u)", operation, id, kMaxResourceID).c_str(),
                GfxResourceIDMapCpp::kSourceFile, line);
}

GfxResourceIDMap& GetGfxResourceIDMap(int32_t index)
{
    // The elements are initialised in place, since a map cannot be copied.
    static GfxResourceIDMap s_Maps[2] = {GfxResourceIDMap(true), GfxResourceIDMap(true)};
    return s_Maps[index == 0 ? 0 : 1];
}

void ClearGfxResourceIDMaps()
{
    GetGfxResourceIDMap(0).ClearResourceIDMap();
    GetGfxResourceIDMap(1).ClearResourceIDMap();
}
