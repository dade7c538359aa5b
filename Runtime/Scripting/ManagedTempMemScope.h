#pragma once
// Scratch memory for script calls: a scope object that engine code opens around a batch of script
// invocations (a behaviour manager's walk, a delayed-call pass, a worker loop). Memory taken from
// the open scope is freed when it closes. Each scope takes a stack allocator of 16 KB
// ("ManagedTempMem") from a process-wide lock-free pool and gives it back on close, so after the
// first use per nesting level opening and closing allocates nothing.
//
// Threads: any. The current scope is per thread; scopes nest on their thread and must close in
// reverse order of opening, on the thread that opened them (they are stack objects).
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class StackAllocator;
struct ManagedTempMemPoolRecord;

class ManagedTempMemScope
{
public:
    static constexpr size_t kAllocatorBlockSize = 16384;

    // topLevel: true from the main thread's loops, false from worker threads and threads that
    // attach to the script runtime; it changes nothing here.
    explicit ManagedTempMemScope(bool topLevel);
    ~ManagedTempMemScope();
    ManagedTempMemScope(const ManagedTempMemScope&) = delete;
    ManagedTempMemScope& operator=(const ManagedTempMemScope&) = delete;

    // Memory that lives until this scope closes. Requests larger than the allocator's block go to
    // the heap (TempOverflow) and are freed at the close too.
    void* Allocate(size_t size, size_t alignment = 16);

    StackAllocator& GetAllocator() const { return *m_Allocator; }
    // The innermost scope open on the calling thread, or null.
    static ManagedTempMemScope* GetCurrent();

private:
    dynamic_array<void*> m_Allocations{kMemDynamicArray};
    StackAllocator* m_Allocator;
    ManagedTempMemPoolRecord* m_Record;
    ManagedTempMemScope* m_Previous;
};

// Pooled allocators not in use by an open scope (for tests and reports).
size_t GetManagedTempMemPoolSize();

// Enters the pool into the init/clean-up registry (created at start-up, order 0; its allocators
// destroyed at clean-up) and, while it exists, opens a scope around every behaviour manager walk.
// Called from RegisterRuntimeStatics; a second call does nothing.
void RegisterManagedTempMemStatics();
