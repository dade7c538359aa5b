#pragma once
// The memory manager behind the allocation entry points (Runtime/Allocator/AllocationFunctions.h,
// included here for the manager's callers). Every block is allocated and freed under a memory
// label; the manager routes the request to the allocator bound to that label.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator;
class LowLevelAllocator;
class SmallBlockHeap;
class StackAllocator;
template <class LLAllocator> class QuarnDefaultAllocator;
template <class UnderlyingAllocator> class TLSAllocator;

// Maps each memory label to one allocator and serves every allocation, reallocation and release
// through it. Until the main thread activates it (InitializeMainThread) every request goes to the
// bootstrap allocator on the system heap; after the main thread's ThreadCleanup it goes back to that
// state. The manager and its allocator objects live in a fixed arena and are never freed.
//
// Threads: Allocate, Reallocate, Deallocate and the queries are callable from any thread; the label
// table, the registered allocators and the flags change only on the main thread during activation
// and cleanup, while no other engine thread runs. The custom label slots are guarded by a mutex.
class MemoryManager
{
public:
    static constexpr int kMaxRegisteredAllocators = 16;
    static constexpr int kMaxCustomAllocators = 512;
    // Bytes the arena needs for the bootstrap allocator and the allocators made at activation.
    static constexpr size_t kAllocatorArenaSize = 64 * 1024;
    static constexpr size_t kMainThreadTempAllocatorSize = 1048576;

    // allocatorArena: storage of at least kAllocatorArenaSize bytes, aligned to 64, that outlives
    // the manager and its allocators. The process's manager (GetMemoryManager) uses a static one; tests
    // may build a private manager over storage of their own.
    MemoryManager(void* allocatorArena, size_t arenaSize);
    ~MemoryManager() = delete; // lives in an arena for the whole process
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Null only with kAllocateMayFail or after an oversized request; any other failure ends the
    // process with the out-of-memory report. Every block is at least 16-byte aligned.
    void* Allocate(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    // Null pointer: allocates. Size 0: releases and returns null.
    void* Reallocate(void* ptr, size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file,
                     int line);
    void Deallocate(void* ptr, MemLabelId label);
    // Releases a block whose label is unknown through its owner; with no owner the block goes to
    // the system heap while active and is left alone while inactive.
    void DeallocateUnlabelled(void* ptr);

    BaseAllocator* GetAllocator(MemLabelId label);
    BaseAllocator* GetAllocatorContaining(const void* ptr);
    // Registered allocators first, then the custom slots (null for a free slot).
    BaseAllocator* GetAllocatorByIndex(int index);
    int GetRegisteredAllocatorCount() const { return m_RegisteredCount; }
    MemLabelId GetShareableLabel(MemLabelId label) const;
    BaseAllocator* GetBootstrapAllocator() const { return m_BootstrapAllocator; }

    // Binds an allocator the caller owns to a new custom label (identifier 156 and up). The
    // allocator must outlive every block allocated under the label. With every slot taken the
    // returned label has identifier -1, which no allocator serves.
    MemLabelId AddCustomAllocator(BaseAllocator* allocator);
    void RemoveCustomAllocator(MemLabelId label);
    int GetCustomAllocatorCount();

    // Before activation (the start-up reads the "-debugallocator" option for it): the allocators
    // created at activation are one DebugAllocator "ALLOC_DEBUG" with the given protection mode
    // (DebugAllocator::ProtectionMode) for every label, plus the thread temporary allocator, which
    // gives no thread a stack, so TempAlloc ends in "ALLOC_DEBUG" too. No effect once active.
    void RequestDebugAllocator(int32_t protectionMode);
    bool IsUsingDebugAllocator() const { return m_UseDebugAllocator; }

    // Main thread, first thing at start: creates the allocators and activates the manager.
    void InitializeMainThread();
    // Every engine thread at start, with its temporary allocator size; the main thread's first
    // call creates the allocators.
    void ThreadInitialize(size_t tempAllocatorSize);
    // Every engine thread at exit; on the main thread it destroys the allocators and returns the
    // manager to its bootstrap state for good.
    void ThreadCleanup();
    // Main thread, once per frame (cleanup false) and once at shutdown (cleanup true).
    void FrameMaintenance(bool cleanup);
    void ThreadFrameMaintenance();

    uint64_t GetTotalAllocatedMemory();
    uint64_t GetTotalReservedMemory();

    // Around the unloading of unused assets; nothing to do for these allocators.
    void WillUnloadUnusedAssets() {}
    void DidUnloadUnusedAssets() {}

    // Prints and reports the fatal out-of-memory entry with the memory overview; the log sink
    // stops the process.
    void OutOfMemory(size_t size, size_t alignment, MemLabelId label, int line, const char* file);

    bool IsActive() const { return m_IsActive; }
    // The heap the NewDelete label's blocks of up to SmallBlockHeap::kMaxBlockSize come from while
    // that label is routed directly (active, no debug allocator), else null: the global new and
    // delete serve a kept block from it themselves, which is what Allocate and Deallocate would do.
    SmallBlockHeap* GetNewDeleteSmallBlocks() const { return m_NewDeleteSmallBlocks; }
    // Temporary-label blocks the bootstrap allocator handed out before activation, still unfreed.
    int GetPreActivationTempAllocationCount() const
    {
        return m_PreActivationTempAllocations.load(std::memory_order_relaxed);
    }

private:
    struct LabelEntry
    {
        BaseAllocator* allocator;
        // The same allocator when it is a default allocator, whose kept-block paths the routing
        // calls inline; null otherwise.
        QuarnDefaultAllocator<LowLevelAllocator>* defaultAllocator;
        int32_t shareableLabel; // kMemTempLabelsId (0) = none
    };

    // A built-in label that is not temporary, while active and without the debug allocator: its
    // allocator serves it directly, as the full routing would.
    bool IsDirectlyRouted(MemLabelId label) const
    {
        const int32_t id = label.identifier;
        return m_RoutesDirectly && id >= 0 && id < kMemLabelCount && !IsTemporaryLabel(label);
    }

    void UpdateDirectRouting();
    template <class T, class... Args> T* ConstructInArena(Args&&... args);
    void CreateAllocators();
    // Allocate and Deallocate past their kept-block paths: the TempAlloc shortcuts, the direct
    // route and then the full routing; out of line so the kept-block paths stay small.
    [[gnu::noinline]] void* AllocateGeneral(size_t size, size_t alignment, MemLabelId label, uint32_t options,
                                            const char* file, int line);
    [[gnu::noinline]] void DeallocateGeneral(void* ptr, MemLabelId label);
    // Deallocate's direct route for a directly routed label and a pointer, past the default
    // allocators' release without a call.
    [[gnu::noinline]] void DeallocateDirect(void* ptr, MemLabelId label);
    // The full routing of Allocate and Deallocate, behind their TempAlloc shortcuts; kept out of
    // line so the shortcuts stay small.
    [[gnu::noinline]] void* AllocateRouted(size_t size, size_t alignment, MemLabelId label, uint32_t options,
                                           const char* file, int line);
    [[gnu::noinline]] void DeallocateRouted(void* ptr, MemLabelId label);
    void RegisterAllocator(BaseAllocator* allocator);
    void BindAllLabels(BaseAllocator* allocator);
    BaseAllocator* GetCustomAllocator(int32_t identifier);
    bool IsPreActivationTemporaryBlock(const void* ptr);
    void* ReallocateIntoNewBlock(void* ptr, size_t size, size_t alignment, MemLabelId label, uint32_t options,
                                 const char* file, int line);
    static void ReportSizeOverflow(uint32_t options, int lineMayFail, int lineFatal);

    bool m_IsActive = false;
    bool m_AllocatorsCreated = false;
    bool m_UseDebugAllocator = false;
    // m_IsActive without m_UseDebugAllocator, kept as one flag for the routing's common test; set by
    // UpdateDirectRouting wherever either changes.
    bool m_RoutesDirectly = false;
    bool m_DebugAllocatorRequested = false;
    // NewDelete's small-block heap while the label is routed directly, else null; set with
    // m_RoutesDirectly.
    SmallBlockHeap* m_NewDeleteSmallBlocks = nullptr;
    int32_t m_DebugProtectionMode = 2;
    // Counted up only before activation (on the main thread, nothing else runs then); counted down
    // by whichever thread frees such a block later.
    std::atomic<int> m_PreActivationTempAllocations{0};

    unsigned char* m_ArenaCursor;
    unsigned char* m_ArenaEnd;

    BaseAllocator* m_BootstrapAllocator = nullptr;
    TLSAllocator<StackAllocator>* m_ThreadTempAllocator = nullptr; // null until the allocators exist
    BaseAllocator* m_Registered[kMaxRegisteredAllocators] = {};
    int m_RegisteredCount = 0;
    LabelEntry m_Labels[kMemLabelCount] = {};

    // A slot holds an allocator, or a free-list link (a value up to kMaxCustomAllocators).
    Mutex m_CustomMutex;
    uintptr_t m_CustomSlots[kMaxCustomAllocators]; // guarded by m_CustomMutex
    uintptr_t m_CustomFreeHead = 0;                // guarded by m_CustomMutex
    // Written under m_CustomMutex; read without it only to skip the slots while none is used.
    std::atomic<int> m_CustomAllocatorCount{0};
};

// The process's manager, constructed in a static arena on the first call (usually the first
// allocation of the process, during static initialisation).
MemoryManager& GetMemoryManager();
