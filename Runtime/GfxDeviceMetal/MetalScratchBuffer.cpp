/*
 * Serves short-lived buffer ranges by moving an offset through a chunk that belongs to one frame.
 * When the chunk is full or the frame has changed, it joins the back of the free queue, and the
 * front chunk is reused once the GPU has finished its frame; otherwise a new chunk is made, or the
 * oldest gets a new buffer if the pool is full. The per-frame update derives from recent use how
 * many chunks to hold before reusing, and trims the surplus. A current chunk still in flight at
 * release moves to a shared list that is drained separately.
 */
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>
#include <bit>

namespace MetalScratchBufferCpp
{
constexpr double kStatisticsWindowSeconds = 10.0;
constexpr int32_t kTrimInterval = 60;
constexpr int32_t kDeferredInterval = 10;
constexpr uint32_t kPrivateStorage = static_cast<uint32_t>(MTLStorageMode::Private);
constexpr uint32_t kSingleChunkIdentifier = 3;
// Metal's resource options carry the storage mode from bit 4 upwards: private, mode 2, is 0x20.
constexpr uint32_t kStorageModeShift = 4;

int32_t FrameIndex()
{
    return GetMetalFrameIndex().load(std::memory_order_relaxed);
}

// Chunks of destroyed scratch buffers still in flight, oldest first; process-wide, as buffers of
// dynamic usage own scratch buffers of their own.
struct DeferredChunks
{
    Mutex lock;
    std::deque<MetalScratchBuffer::Chunk*> chunks;
};
DeferredChunks& GetDeferredChunks()
{
    static DeferredChunks deferred;
    return deferred;
}

void FreeChunk(MetalScratchBuffer::Chunk* chunk)
{
    MTLRelease(chunk->buffer);
    QUARN_DELETE(chunk, kMemGfxDevice);
}
} // namespace MetalScratchBufferCpp

bool IsScratchChunkCompleted(const MetalScratchBuffer::Chunk& chunk)
{
    // Strictly less: a chunk stamped with frame 12 becomes reusable when the completed index
    // reaches 13.
    return chunk.frame < GetMetalGlobals().completedFrameIndex.load(std::memory_order_acquire);
}

MetalScratchBuffer::MetalScratchBuffer(uint32_t identifier, uint32_t minimumChunkSize, uint32_t maximumChunks,
                                       uint32_t minimumChunksKept, uint64_t resourceOptions)
    : m_Identifier(identifier), m_ResourceOptions(resourceOptions), m_MinimumChunkSize(minimumChunkSize),
      m_MaximumChunks(maximumChunks), m_MinimumChunksKept(minimumChunksKept)
{
    m_StatisticsStart = GetTimeSinceStartup();
    // Called here for the trim counter and minimum it sets.
    ReleaseAll();
    m_Label = Format("ScratchBuffer%d", static_cast<int32_t>(identifier)).c_str();
}

MetalScratchBuffer::~MetalScratchBuffer()
{
    ReleaseAll();
}

size_t MetalScratchBuffer::GetChunkCount() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_Free.size() + (m_Current != nullptr ? 1 : 0);
}

void* MetalScratchBuffer::Allocate(uint32_t size, MetalScratchAllocation* allocation, uint32_t alignment)
{
    Mutex::AutoLock lock(m_Lock);
    // Rounds the used size up to the alignment, which need not be a power of two: 100 bytes used
    // with alignment 256 gives offset 256. Alignment 0 means none.
    auto alignedUsed = [this, alignment]
    {
        const uint32_t used = m_Current != nullptr ? m_Current->used : 0;
        return alignment != 0 ? (used + alignment - 1) / alignment * alignment : used;
    };
    uint32_t offset = alignedUsed();
    const int32_t frame = MetalScratchBufferCpp::FrameIndex();
    // A chunk serves only the frame it is stamped with, because that stamp alone decides when the
    // GPU is done with it.
    if (m_Current == nullptr || m_Current->frame != frame || offset + size > m_Current->length)
    {
        AcquireChunk(size);
        // The current chunk may have changed, so the offset is worked out again.
        offset = alignedUsed();
    }
    // A chunk whose buffer could not be made has length 0, so a request for any bytes ends here.
    if (m_Current == nullptr || offset + size > m_Current->length)
        return nullptr;
    if (allocation != nullptr)
    {
        MTLAssign(allocation->buffer, m_Current->buffer);
        allocation->storageMode = m_Current->resourceOptions >> MetalScratchBufferCpp::kStorageModeShift;
        allocation->contents = m_Current->contents;
        allocation->offset = offset;
        allocation->size = size;
        allocation->frame = static_cast<uint32_t>(frame);
    }
    m_Current->used = offset + size;
    // Null is also the result for private storage, where the range exists but has no CPU address;
    // such callers find it through the record.
    return m_Current->contents != nullptr ? static_cast<uint8_t*>(m_Current->contents) + offset : nullptr;
}

// Replaces the current chunk; Allocate calls it with the lock held.
void MetalScratchBuffer::AcquireChunk(uint32_t size)
{
    // Retired chunks go to the back, which keeps the one likely to complete first at the front.
    if (m_Current != nullptr)
        m_Free.push_back(m_Current);
    m_Current = nullptr;
    const int32_t count = static_cast<int32_t>(m_Free.size());
    bool tooSmall = false;
    // Reuse waits until the queue holds three average frames' worth of chunks; 0 means there is no
    // average yet and the front may be tried at once.
    if (m_ReuseThreshold == 0 || count >= m_ReuseThreshold)
    {
        Chunk* front = m_Free.empty() ? nullptr : m_Free.front();
        if (front != nullptr && IsScratchChunkCompleted(*front))
        {
            m_Free.pop_front();
            front->used = 0;
            m_Current = front;
            tooSmall = front->length < size;
        }
    }
    if (m_Current == nullptr || tooSmall)
    {
        if (static_cast<uint32_t>(count) < m_MaximumChunks)
        {
            // The chunk is completed but too small for this request, so it returns to the front
            // for a later one.
            if (tooSmall)
                m_Free.push_front(m_Current);
            m_Current = QUARN_NEW(Chunk, kMemGfxDevice);
            m_Current->identifier = static_cast<int32_t>(m_Identifier);
            SetChunkBuffer(*m_Current, size);
        }
        else
        {
            // The pool is full: the oldest chunk gets a fresh buffer; command buffers still using
            // its old one hold their own reference.
            if (m_Current == nullptr && !m_Free.empty())
            {
                m_Current = m_Free.front();
                m_Free.pop_front();
            }
            if (m_Current != nullptr)
                SetChunkBuffer(*m_Current, size);
        }
    }
    if (m_Current == nullptr)
        return;
    m_Current->used = 0;
    m_Current->frame = MetalScratchBufferCpp::FrameIndex();
    ++m_ChunksBegunThisFrame;
}

void MetalScratchBuffer::SetChunkBuffer(Chunk& chunk, uint32_t size)
{
    using namespace MetalScratchBufferCpp;
    MTLRelease(chunk.buffer);
    chunk.resourceOptions = m_ResourceOptions;
    // Cleared before the attempt, so that a failed creation leaves a chunk that Allocate turns
    // down.
    chunk.length = 0;
    chunk.contents = nullptr;
    // Larger requests round up to a power of two: with a minimum of 4096, a request of 5000 gets
    // 8192 and one of 300 gets 4096.
    const size_t length = m_MinimumChunkSize >= size ? m_MinimumChunkSize : std::bit_ceil(size);
    MTLDevice* device = GetMetalGlobals().device;
    chunk.buffer =
        device != nullptr ? device->newBufferWithLength(length, static_cast<uint32_t>(m_ResourceOptions)) : nullptr;
    if (chunk.buffer == nullptr)
        return;
    if (m_MaximumChunks >= 2 && m_Identifier != kSingleChunkIdentifier)
        chunk.buffer->label =
            Format("ScratchBuffer%d_%i", static_cast<int32_t>(m_Identifier), ++m_ChunkLabelCounter).c_str();
    else
        chunk.buffer->label = m_Label;
    chunk.length = static_cast<uint32_t>(chunk.buffer->length());
    if ((m_ResourceOptions >> kStorageModeShift) != kPrivateStorage)
        chunk.contents = chunk.buffer->contents();
}

void MetalScratchBuffer::FrameUpdate()
{
    using namespace MetalScratchBufferCpp;
    const int32_t frame = FrameIndex();
    // Further calls within the same frame do nothing, so the statistics count a frame once.
    if (m_LastFrame == frame)
        return;
    m_LastFrame = frame;
    // Allocations on other threads count the chunks they begin under the lock.
    Mutex::AutoLock lock(m_Lock);
    const double now = GetTimeSinceStartup();
    // Restarting the sums lets the average follow recent load instead of the whole run.
    if (now - m_StatisticsStart >= kStatisticsWindowSeconds)
    {
        m_StatisticsStart = now;
        m_FramesCounted = 0;
        m_ChunksBegunCounted = 0;
    }
    // Frames that began no chunk are left out, so idle time does not lower the average.
    if (m_ChunksBegunThisFrame != 0)
    {
        ++m_FramesCounted;
        m_ChunksBegunCounted += m_ChunksBegunThisFrame;
        m_ChunksBegunThisFrame = 0;
        // Adding a half makes the truncation below round to nearest: 7 chunks over 2 frames is
        // 3.5, becomes 4 and gives a threshold of 12.
        const float average = static_cast<float>(m_ChunksBegunCounted) / static_cast<float>(m_FramesCounted) + 0.5f;
        m_AverageChunksPerFrame = static_cast<uint32_t>(average);
        m_ReuseThreshold = static_cast<int32_t>(3 * m_AverageChunksPerFrame);
    }
    Trim();
}

void MetalScratchBuffer::Trim()
{
    // Most calls only count; every sixtieth does the work.
    if (++m_TrimCounter < MetalScratchBufferCpp::kTrimInterval)
        return;
    Mutex::AutoLock lock(m_Lock);
    int32_t completed = 0;
    for (const Chunk* chunk : m_Free)
        completed += IsScratchChunkCompleted(*chunk) ? 1 : 0;
    const int32_t m = std::min(completed, m_TrimMinimum);
    m_TrimMinimum = m;
    if (m >= 2)
    {
        // Frees about a third of the completed chunks at a time, and at least one: 10 completed
        // give (10 - 1) / 3 = 3.
        int32_t k = std::max(1, (m - 1) / 3);
        int32_t c = static_cast<int32_t>(m_Free.size());
        for (auto it = m_Free.begin(); it != m_Free.end();)
        {
            // Checked again after each removal, as the count falls: with a threshold of 6 and 2
            // chunks to keep, 8 free chunks stop shrinking at 6.
            if (!((m_ReuseThreshold == 0 || c > m_ReuseThreshold) && static_cast<uint32_t>(c) > m_MinimumChunksKept))
                break;
            if (k > 0 && IsScratchChunkCompleted(**it))
            {
                MetalScratchBufferCpp::FreeChunk(*it);
                it = m_Free.erase(it);
                --c;
                --k;
            }
            else
            {
                ++it;
            }
        }
    }
    m_TrimMinimum = static_cast<int32_t>(m_MaximumChunks);
    m_TrimCounter = 0;
}

void MetalScratchBuffer::ReleaseAll()
{
    using namespace MetalScratchBufferCpp;
    Mutex::AutoLock lock(m_Lock);
    for (Chunk* chunk : m_Free)
        FreeChunk(chunk);
    m_Free.clear();
    if (m_Current != nullptr)
    {
        if (IsScratchChunkCompleted(*m_Current))
        {
            FreeChunk(m_Current);
        }
        else
        {
            // The GPU may still be reading this chunk, so it outlives its owner on the shared
            // list.
            DeferredChunks& deferred = GetDeferredChunks();
            Mutex::AutoLock deferredLock(deferred.lock);
            deferred.chunks.push_back(m_Current);
        }
    }
    m_Current = nullptr;
    m_TrimMinimum = static_cast<int32_t>(m_MaximumChunks);
    m_TrimCounter = 0;
}

void ReleaseDeferredScratchChunks(bool force)
{
    using namespace MetalScratchBufferCpp;
    // Unforced calls act only on frame indices divisible by ten; a forced call frees every chunk
    // without looking at its frame.
    if (!force && FrameIndex() % kDeferredInterval != 0)
        return;
    DeferredChunks& deferred = GetDeferredChunks();
    Mutex::AutoLock lock(deferred.lock);
    for (auto it = deferred.chunks.begin(); it != deferred.chunks.end();)
    {
        if (force || IsScratchChunkCompleted(**it))
        {
            FreeChunk(*it);
            it = deferred.chunks.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

size_t GetDeferredScratchChunkCount()
{
    MetalScratchBufferCpp::DeferredChunks& deferred = MetalScratchBufferCpp::GetDeferredChunks();
    Mutex::AutoLock lock(deferred.lock);
    return deferred.chunks.size();
}
