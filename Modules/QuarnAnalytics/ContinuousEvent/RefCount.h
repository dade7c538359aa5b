#pragma once
// The intrusive reference count shared by the continuous events' factories, collectors and event
// data: whoever creates an object holds its first reference; each holder (the manager's maps, a
// factory's collector map, an event data's collector) takes one and gives it back. The count
// changes atomically, so a reference may be given back on any thread; the rest is main-thread.
#include "Runtime/Allocator/AllocationFunctions.h"

#include <atomic>
#include <cstdint>

namespace QuarnEngine::Analytics::ContinuousEvent
{
class RefCount
{
public:
    RefCount() = default;
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;
    virtual ~RefCount() = default;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // True when this was the last reference and the object is gone.
    bool Release()
    {
        if (m_RefCount.fetch_add(-1, std::memory_order_acq_rel) != 1)
            return false;
        RefCount* self = this;
        QUARN_DELETE(self, kMemDefault);
        return true;
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_RefCount{1};
};
} // namespace QuarnEngine::Analytics::ContinuousEvent
