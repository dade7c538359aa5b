/*
 * Gives each thread its own underlying allocator through a thread-local slot, and keeps a
 * mutex-guarded registry of those allocators for the statistics sums and the final destruction.
 * ThreadInitialize fills the slot and then the registry. The forwarding calls read only the slot
 * and take no lock, and ThreadCleanup empties both before it destroys the allocator. Registry
 * pointers are followed only under the mutex, which is what keeps an allocator alive while another
 * thread reads its counters.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <new>

namespace TLSAllocatorFile
{
constexpr const char* kReportFile = "Runtime/Allocator/TLSAllocator";
std::atomic<int> s_InstanceCount{0};

// Threads may end (and clean up) while static destructors run at exit: the mutex is never destroyed.
Mutex& GetRegistryMutex()
{
    // The bytes have no destructor to run at exit, and the one-time initialization of the static
    // pointer lets threads race to the first call and still construct a single Mutex.
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* mutex = new (storage) Mutex();
    return *mutex;
}
} // namespace TLSAllocatorFile

// Constant initialization lets other files read the slot without a first-use check. A thread that
// never called Set reads null whatever the generation is.
constinit thread_local TLSAllocatorSlot::Slot TLSAllocatorSlot::t_Slot = {nullptr, 0};
std::atomic<uint32_t> TLSAllocatorSlot::s_Generation{0};

void TLSAllocatorSlot::Set(void* value)
{
    // The value is stamped with the generation it was set under. Set at generation 0, it reads
    // back until Reset moves the counter to 1; a later Set stamps 1 and reads back again.
    t_Slot = {value, s_Generation.load(std::memory_order_relaxed)};
}

void TLSAllocatorSlot::Reset()
{
    s_Generation.fetch_add(1, std::memory_order_relaxed);
}

template <class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::TLSAllocator(const char* name, MemoryManager* owner)
    : BaseAllocator(name, true), m_Owner(owner)
{
    // fetch_add returns the count before this instance, so the first one sees 0. A further
    // instance is reported but still constructed and counted, which keeps the destructor's
    // decrement balanced.
    if (TLSAllocatorFile::s_InstanceCount.fetch_add(1, std::memory_order_relaxed) != 0)
    {
        LogWithMode(kModeError, "Only one instance of the TLS allocator is allowed because of TLS implementation",
                    TLSAllocatorFile::kReportFile, 22);
    }
}

template <class UnderlyingAllocator> TLSAllocator<UnderlyingAllocator>::~TLSAllocator()
{
    {
        Mutex::AutoLock lock(TLSAllocatorFile::GetRegistryMutex());
        for (UnderlyingAllocator*& allocator : m_Registered)
        {
            if (allocator == nullptr)
                continue;
            DestroyThreadAllocator(allocator);
            allocator = nullptr;
        }
    }
    TLSAllocatorFile::s_InstanceCount.fetch_sub(1, std::memory_order_relaxed);
}

template <class UnderlyingAllocator> int TLSAllocator<UnderlyingAllocator>::GetInstanceCount()
{
    return TLSAllocatorFile::s_InstanceCount.load(std::memory_order_relaxed);
}

template <class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::DestroyThreadAllocator(UnderlyingAllocator* allocator)
{
    // The object sits in a record of the memory manager, so its destructor is called by hand, and
    // must run before the record is freed.
    allocator->~UnderlyingAllocator();
    MemoryManager& owner = m_Owner != nullptr ? *m_Owner : GetMemoryManager();
    owner.Deallocate(allocator, kMemManager);
}

template <class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    UnderlyingAllocator* allocator = GetThreadAllocator();
    return allocator != nullptr ? allocator->Reallocate(ptr, size, alignment) : nullptr;
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::Deallocate(void* ptr)
{
    GetThreadAllocator()->Deallocate(ptr);
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::Contains(const void* ptr) const
{
    UnderlyingAllocator* allocator = GetThreadAllocator();
    return allocator != nullptr && allocator->Contains(ptr);
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetPtrSize(const void* ptr) const
{
    return UnderlyingAllocator::ReadBlockSize(ptr);
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::IsAssigned() const
{
    return GetThreadAllocator() != nullptr;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetAllocatedMemorySize() const
{
    // Other threads' counters are read without their owners' cooperation: a figure for reports only.
    Mutex::AutoLock lock(TLSAllocatorFile::GetRegistryMutex());
    // ThreadCleanup unregisters under this same mutex before destroying, so a non-null entry stays
    // alive for the whole loop.
    size_t total = 0;
    for (const UnderlyingAllocator* allocator : m_Registered)
        total += allocator != nullptr ? allocator->GetAllocatedMemorySize() : 0;
    return total;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetReservedMemorySize() const
{
    Mutex::AutoLock lock(TLSAllocatorFile::GetRegistryMutex());
    size_t total = 0;
    for (const UnderlyingAllocator* allocator : m_Registered)
        total += allocator != nullptr ? allocator->GetReservedMemorySize() : 0;
    return total;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetAllocatorOverhead() const
{
    Mutex::AutoLock lock(TLSAllocatorFile::GetRegistryMutex());
    size_t total = 0;
    for (const UnderlyingAllocator* allocator : m_Registered)
        total += allocator != nullptr ? allocator->GetAllocatorOverhead() : 0;
    return total;
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::ThreadInitialize(BaseAllocator* allocator)
{
    // The memory manager hands over an allocator of the underlying type it made for this thread.
    UnderlyingAllocator* own = static_cast<UnderlyingAllocator*>(allocator);
    TLSAllocatorSlot::Set(own);
    Mutex::AutoLock lock(TLSAllocatorFile::GetRegistryMutex());
    for (UnderlyingAllocator*& slot : m_Registered)
    {
        if (slot == nullptr)
        {
            slot = own;
            return;
        }
    }
    // Every registry slot is taken: the thread still has its allocator, only the sums miss it.
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    UnderlyingAllocator* allocator = GetThreadAllocator();
    // Also the way out for a repeated call, and after TLSAllocatorSlot::Reset, when a registered
    // allocator is left for the destructor to destroy.
    if (allocator == nullptr)
        return;
    // Emptied first, so that anything this thread allocates or frees during the destruction finds
    // no allocator instead of a dying one.
    TLSAllocatorSlot::Set(nullptr);
    {
        Mutex::AutoLock lock(TLSAllocatorFile::GetRegistryMutex());
        for (UnderlyingAllocator*& slot : m_Registered)
        {
            // An allocator that found the registry full matches nothing here and is still
            // destroyed below.
            if (slot == allocator)
            {
                slot = nullptr;
                break;
            }
        }
    }
    // Out of the registry, the allocator can't be reached by the sums, so the mutex needn't be
    // held while the manager frees the record.
    DestroyThreadAllocator(allocator);
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::FrameMaintenance(bool cleanup)
{
    if (UnderlyingAllocator* allocator = GetThreadAllocator())
        allocator->FrameMaintenance(cleanup);
}

// The member bodies are visible only in this file, so another underlying type needs its own
// instantiation here to link.
template class TLSAllocator<StackAllocator>;
