/*
 * Recycles large read buffers by size class so that repeated reads need not allocate each time.
 * Acquire and Release work on one class under its spin lock, while an atomic total decides whether
 * the trim timer must exist. The release that brings the total to one starts the timer, each tick
 * runs TrimReadBuffers, and the tick that finds the pool empty stops it again.
 */
#include "Modules/Video/Public/Base/VideoReadBufferPool.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/ThreadPrimitives/SpinLock.h"
#include "StandIns/Dispatch/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace VideoReadBufferPool
{
namespace
{
struct Entry
{
    void* buffer;
    int32_t age;
};

// Entries are pushed at the back with age 0 and all age together, so ages never rise from front to
// back and the oldest is at the front.
struct SizeClass
{
    SpinLock lock;
    std::deque<Entry> entries; // guarded by lock
};

struct Pool
{
    SizeClass classes[kClassCount];
    std::atomic<int64_t> pooled{0};
    std::mutex timerLock;
    DispatchTimerSource* timer = nullptr; // guarded by timerLock; video label
    std::atomic<bool> timerAllowed{true};
};

Pool& ThePool()
{
    // Created on first use, kept for the process: buffers come back from framework threads at any time.
    static Pool* s_Pool = QUARN_NEW(Pool, kMemVideo);
    return *s_Pool;
}

// Brings the timer in line with the count as it is now, not as the caller saw it, so calls that
// race still end in the right state.
void UpdateTimer(Pool& pool)
{
    DispatchTimerSource* stopped = nullptr;
    {
        std::lock_guard<std::mutex> lock(pool.timerLock);
        // The count can dip below zero for a moment: a release pushes its entry before counting
        // it, and another thread may take that entry in between.
        if (pool.pooled.load() <= 0 || !pool.timerAllowed.load())
        {
            stopped = pool.timer;
            pool.timer = nullptr;
            if (stopped != nullptr)
                stopped->Cancel();
        }
        else if (pool.timer == nullptr)
        {
            pool.timer = QUARN_NEW_ARGS(DispatchTimerSource, kMemVideo, DispatchQueue::Global(DispatchQueuePriority::kLow));
            pool.timer->SetTimer(1000000000ull, 1000000000ull);
            pool.timer->SetEventHandler([] { TrimReadBuffers(); });
            pool.timer->Resume();
        }
    }
    // Destroyed outside the lock: it joins its clock thread.
    QUARN_DELETE(stopped, kMemVideo);
}
} // namespace

uint32_t SizeClassOf(uint64_t byteCount)
{
    if (byteCount <= kSmallestBuffer)
        return 0;
    uint32_t log2 = 0;
    // Finds the smallest power of two that holds the request. For 131073 bytes it stops at 18, and
    // 18 - 17 gives class 1, the 256 KiB buffers.
    while ((1ull << log2) < byteCount)
        ++log2;
    return std::min<uint32_t>(log2 - 17, kClassCount - 1);
}

uint64_t BufferSizeOfClass(uint32_t sizeClass)
{
    return kSmallestBuffer << sizeClass;
}

void* AcquireReadBuffer(uint64_t byteCount)
{
    Pool& pool = ThePool();
    const uint32_t sizeClass = SizeClassOf(byteCount);
    SizeClass& entries = pool.classes[sizeClass];
    {
        SpinLock::AutoLock lock(entries.lock);
        if (!entries.entries.empty())
        {
            // Taking the newest entry lets the older ones at the front keep ageing until a tick
            // frees them.
            void* buffer = entries.entries.back().buffer;
            entries.entries.pop_back();
            // The timer is left running even if this empties the pool; the next tick notices and
            // stops it.
            pool.pooled.fetch_sub(1);
            return buffer;
        }
    }
    // Allocates the full class size, not byteCount, so that the buffer can later serve any request
    // of its class.
    return QUARN_MALLOC_ALIGNED(kMemVideo, BufferSizeOfClass(sizeClass), 16);
}

void ReleaseReadBuffer(void* buffer, uint64_t byteCount)
{
    if (buffer == nullptr)
        return;
    Pool& pool = ThePool();
    SizeClass& entries = pool.classes[SizeClassOf(byteCount)];
    {
        SpinLock::AutoLock lock(entries.lock);
        entries.entries.push_back({buffer, 0});
    }
    if (pool.pooled.fetch_add(1) + 1 == 1)
        UpdateTimer(pool);
}

void TrimReadBuffers()
{
    Pool& pool = ThePool();
    for (SizeClass& entries : pool.classes)
    {
        std::vector<void*> freed;
        {
            SpinLock::AutoLock lock(entries.lock);
            const int32_t count = static_cast<int32_t>(entries.entries.size());
            int32_t index = 0;
            while (!entries.entries.empty())
            {
                // Count minus index is what the class still holds, so the limit is 10 minus that,
                // and at least 1. With 3 entries the front goes once its age passes 7; with 12 it
                // goes once its age passes 1. Each removal may raise the limit for the next entry.
                const int32_t threshold = std::max(kMaxAgeOfFew - count + index, 1);
                if (entries.entries.front().age <= threshold)
                    break;
                freed.push_back(entries.entries.front().buffer);
                entries.entries.pop_front();
                pool.pooled.fetch_sub(1);
                ++index;
            }
            for (Entry& entry : entries.entries)
                ++entry.age;
        }
        // Freed after the lock is dropped, so that other threads do not spin while memory is
        // returned.
        for (void* buffer : freed)
            QUARN_FREE(kMemVideo, buffer);
    }
    if (pool.pooled.load() == 0)
        UpdateTimer(pool);
}

int64_t GetPooledCount()
{
    return ThePool().pooled.load();
}

uint32_t GetPooledCountOfClass(uint32_t sizeClass)
{
    SizeClass& entries = ThePool().classes[std::min(sizeClass, kClassCount - 1)];
    SpinLock::AutoLock lock(entries.lock);
    return static_cast<uint32_t>(entries.entries.size());
}

int32_t GetAgeOfEntry(uint32_t sizeClass, uint32_t index)
{
    SizeClass& entries = ThePool().classes[std::min(sizeClass, kClassCount - 1)];
    SpinLock::AutoLock lock(entries.lock);
    return index < entries.entries.size() ? entries.entries[index].age : -1;
}

bool IsTrimTimerRunning()
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.timerLock);
    return pool.timer != nullptr;
}

void AllowTrimTimerForTests(bool allowed)
{
    Pool& pool = ThePool();
    pool.timerAllowed.store(allowed);
    // Forbidding cancels a running timer at once; allowing starts one only if buffers are pooled.
    UpdateTimer(pool);
}

void FreeAllForTests()
{
    Pool& pool = ThePool();
    for (SizeClass& entries : pool.classes)
    {
        std::vector<void*> freed;
        {
            SpinLock::AutoLock lock(entries.lock);
            for (const Entry& entry : entries.entries)
                freed.push_back(entry.buffer);
            // Subtracts what this class held instead of storing 0, as other threads may be
            // changing the total.
            pool.pooled.fetch_sub(static_cast<int64_t>(entries.entries.size()));
            entries.entries.clear();
        }
        for (void* buffer : freed)
            QUARN_FREE(kMemVideo, buffer);
    }
    UpdateTimer(pool);
}
} // namespace VideoReadBufferPool

uint64_t ComputeVideoReadChunkSize(double dataRate, double frameRate)
{
    // A missing or negative rate counts as 0 bytes per frame, which the clamp below turns into the
    // smallest buffer size.
    const uint64_t perFrame = frameRate > 0 && dataRate > 0 ? static_cast<uint64_t>(dataRate / frameRate) : 0;
    uint64_t power = 1;
    while (power < perFrame && power < (1ull << 62))
        power <<= 1;
    // For 300000 bytes per frame the powers around it are 262144 and 524288, and the lower is
    // nearer. A value exactly halfway takes the upper one.
    uint64_t chunk = perFrame - power / 2 < power - perFrame ? power / 2 : power;
    return std::clamp<uint64_t>(chunk, VideoReadBufferPool::kSmallestBuffer, VideoReadBufferPool::kLargestBuffer);
}
