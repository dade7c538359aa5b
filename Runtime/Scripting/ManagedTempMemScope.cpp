/*
 * Opening a scope pops an allocator record from a shared pool, or builds one when the pool is
 * empty, and makes the scope current for its thread. Closing it frees what was taken, restores the
 * scope that was current before and pushes the record back. The pool's constructor also installs
 * RunWalkInScope as the behaviour walk hook, so walks get a scope of their own while the pool
 * exists.
 */
#include "Runtime/Scripting/ManagedTempMemScope.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <atomic>

// One pooled allocator: the node links it into the pool.
struct alignas(64) ManagedTempMemPoolRecord
{
    AtomicNode node; // first, so a popped node is its record
    StackAllocator allocator;

    ManagedTempMemPoolRecord() : allocator(ManagedTempMemScope::kAllocatorBlockSize, kMemTempOverflow, "ManagedTempMem")
    {
    }
};

namespace ManagedTempMemScopeCpp
{
thread_local ManagedTempMemScope* t_Current = nullptr;

// Runs a behaviour manager's walk inside a scope of its own.
void RunWalkInScope(BehaviourWalkBody body, void* context)
{
    ManagedTempMemScope scope(true);
    body(context);
}

class Pool
{
public:
    Pool() { SetBehaviourWalkScope(&RunWalkInScope); }
    ~Pool()
    {
        // The hook is cleared only while it is still this pool's, so one installed later by other
        // code stays in place.
        if (GetBehaviourWalkScope() == &RunWalkInScope)
            SetBehaviourWalkScope(nullptr);
        // Clean-up runs after every scope has closed, so every record is back here.
        while (AtomicNode* node = m_Records.Pop())
        {
            ManagedTempMemPoolRecord* record = reinterpret_cast<ManagedTempMemPoolRecord*>(node);
            // Take builds the record with placement new in a raw block, so the destructor is run
            // by hand before the block is freed under the label it was allocated with.
            record->~ManagedTempMemPoolRecord();
            FreeWithLabel(record, kMemPoolAlloc);
        }
        m_Size.store(0, std::memory_order_relaxed);
    }

    ManagedTempMemPoolRecord* Take()
    {
        if (AtomicNode* node = m_Records.Pop())
        {
            m_Size.fetch_sub(1, std::memory_order_relaxed);
            return reinterpret_cast<ManagedTempMemPoolRecord*>(node);
        }
        void* block = AllocateWithLabel(sizeof(ManagedTempMemPoolRecord), kMemPoolAlloc,
                                        alignof(ManagedTempMemPoolRecord), __FILE__, __LINE__);
        return new (block) ManagedTempMemPoolRecord();
    }

    void Give(ManagedTempMemPoolRecord* record)
    {
        // Counted before the push: a thread that popped the record at once could otherwise
        // subtract first and wrap the unsigned count below zero.
        m_Size.fetch_add(1, std::memory_order_relaxed);
        m_Records.Push(&record->node);
    }

    size_t GetSize() const { return m_Size.load(std::memory_order_relaxed); }

private:
    AtomicStack m_Records;
    std::atomic<size_t> m_Size{0};
};

constinit RuntimeStatic<Pool, RuntimeStaticCreation::AtStartup> s_Pool(kMemUtility);
} // namespace ManagedTempMemScopeCpp

ManagedTempMemScope::ManagedTempMemScope(bool)
{
    using namespace ManagedTempMemScopeCpp;
    m_Record = s_Pool->Take();
    m_Allocator = &m_Record->allocator;
    // The saved pointer chains the open scopes of this thread, which is why they must close
    // innermost first.
    m_Previous = t_Current;
    t_Current = this;
}

ManagedTempMemScope::~ManagedTempMemScope()
{
    using namespace ManagedTempMemScopeCpp;
    for (void* ptr : m_Allocations)
        m_Allocator->Deallocate(ptr);
    m_Allocator->ReleaseAll();
    t_Current = m_Previous;
    // Given back last, because from here on another thread may pop the record and use its
    // allocator.
    s_Pool->Give(m_Record);
    m_Allocations.clear_dealloc();
}

void* ManagedTempMemScope::Allocate(size_t size, size_t alignment)
{
    // Smaller alignments are raised to 16: a request for 4 gets 16, one for 32 keeps 32.
    void* ptr = m_Allocator->Allocate(size, alignment < 16 ? 16 : alignment);
    if (ptr != nullptr)
        m_Allocations.push_back(ptr);
    return ptr;
}

ManagedTempMemScope* ManagedTempMemScope::GetCurrent()
{
    return ManagedTempMemScopeCpp::t_Current;
}

size_t GetManagedTempMemPoolSize()
{
    // Asks without assuming that the pool exists, so the answer is 0 before start-up and after
    // clean-up.
    ManagedTempMemScopeCpp::Pool* pool = ManagedTempMemScopeCpp::s_Pool.GetIfCreated();
    return pool != nullptr ? pool->GetSize() : 0;
}

void RegisterManagedTempMemStatics()
{
    using namespace ManagedTempMemScopeCpp;
    if (s_Pool.IsRegistered())
        return;
    s_Pool.SetAllocationNames("Scripting", "ManagedTempMemPool");
    s_Pool.Register();
}
