#pragma once
// The allocator the memory manager binds to TempAlloc ("ALLOC_TEMP_THREAD"): every operation goes
// to the calling thread's own underlying allocator (a StackAllocator), found through one
// thread-specific slot, so scratch allocations take no lock. The memory manager gives each engine
// thread its allocator at thread start (ThreadInitialize) and takes it at thread end
// (ThreadCleanup); a thread without one gets null or false, and the manager then serves the
// request under TempOverflow. Any thread may call the forwarding operations; each reaches only its
// own thread's allocator.
#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class MemoryManager;

// The thread-specific slot behind every TLSAllocator. Every TempAlloc request reads it, so it is a
// compiler thread-local read inline rather than a platform key behind a library call. A value
// counts only while it carries the current key generation: the runtime statics' shutdown pass
// (order -1000000, after everything else) starts a new generation, which makes every thread's
// slot read null at once, as deleting and remaking a platform key would.
namespace TLSAllocatorSlot
{
struct Slot
{
    void* value;
    uint32_t generation;
};
extern constinit thread_local Slot t_Slot;
extern std::atomic<uint32_t> s_Generation;

inline void* Get()
{
    const Slot& slot = t_Slot;
    return slot.generation == s_Generation.load(std::memory_order_relaxed) ? slot.value : nullptr;
}
void Set(void* value);
// The shutdown pass's step (entered into the registry by RegisterRuntimeStatics, at order
// -1000000): every thread's slot reads null from now on.
void Reset();
} // namespace TLSAllocatorSlot

// One instance per process (created by the main thread with the manager's allocators): the slot is
// shared by all instances. A registry of every thread's allocator, guarded by one process-wide
// mutex, serves the statistics sums and the destruction.
template <class UnderlyingAllocator> class TLSAllocator final : public BaseAllocator
{
public:
    static constexpr int kMaxRegisteredThreads = 128;

    // owner: the memory manager whose Manager-label blocks hold the underlying allocators' records
    // (it allocates them in ThreadInitialize; this allocator frees them). Null: the process's.
    explicit TLSAllocator(const char* name, MemoryManager* owner = nullptr);
    ~TLSAllocator() override;

    // Null (false) when the calling thread has no underlying allocator. The two hot ones are
    // defined here so that the memory manager's TempAlloc path inlines them.
    void* Allocate(size_t size, size_t alignment) override
    {
        UnderlyingAllocator* allocator = GetThreadAllocator();
        return allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
    }
    bool TryDeallocate(void* ptr) override
    {
        UnderlyingAllocator* allocator = GetThreadAllocator();
        return allocator != nullptr && allocator->TryDeallocate(ptr);
    }
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    bool Contains(const void* ptr) const override;
    // The calling thread must have an underlying allocator (the memory manager uses TryDeallocate).
    void Deallocate(void* ptr) override;
    // Read from the block's header, whichever thread's block it is.
    size_t GetPtrSize(const void* ptr) const override;
    bool IsAssigned() const override;

    // Sums over every registered thread's allocator.
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetAllocatorOverhead() const override;

    // Calling thread: makes the allocator (an UnderlyingAllocator in a Manager-label record) its
    // own and registers it.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Calling thread: destroys its allocator and frees the record.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's allocator, or null.
    UnderlyingAllocator* GetThreadAllocator() const
    {
        return static_cast<UnderlyingAllocator*>(TLSAllocatorSlot::Get());
    }
    // Number of TLSAllocator objects alive in the process.
    static int GetInstanceCount();

private:
    void DestroyThreadAllocator(UnderlyingAllocator* allocator);

    MemoryManager* m_Owner;
    UnderlyingAllocator* m_Registered[kMaxRegisteredThreads] = {}; // guarded by the registry mutex
};
