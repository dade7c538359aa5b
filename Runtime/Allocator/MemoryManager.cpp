#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/QuarnDefaultAllocator.h"
#include "Runtime/Allocator/QuarnDefaultAllocatorImpl.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "PlatformDependent/iPhonePlayer/PlatformInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

// Instantiated in QuarnDefaultAllocator.cpp; only its inline kept-block paths are used here.
extern template class QuarnDefaultAllocator<LowLevelAllocator>;

namespace MemoryManagerFile
{
// Reports of the manager name this file, whatever the build's source path.
constexpr const char* kReportFile = "Runtime/Allocator/MemoryManager";

// Room that size + alignment padding + an allocator's own header must leave below 2^64.
constexpr size_t kOverflowMargin = 65537;

// Fatal entry with the bit the out-of-memory report carries besides error and fatal.
constexpr int32_t kOutOfMemoryMode = 0x8011;

constexpr size_t kReportBufferSize = 32768;
constexpr size_t kReportStackBufferSize = 512;
constexpr size_t kOverviewLineSize = 256;
constexpr const char kOutOfMemoryText[] = "Could not allocate memory: System out of memory!\n";
constexpr const char kOverviewTitle[] = "Memory overview\n\n";

constexpr size_t kArenaAlignment = 64;
constexpr size_t RoundUpToArenaAlignment(size_t size)
{
    return (size + kArenaAlignment - 1) & ~(kArenaAlignment - 1);
}

using DefaultAllocator = QuarnDefaultAllocator<LowLevelAllocator>;
using ThreadTempAllocator = TLSAllocator<StackAllocator>;

// Everything the arena must hold: the bootstrap and NewDelete allocators, the three general ones,
// the four job temporary ones and the thread temporary one, each possibly after alignment slack.
static_assert(2 * (sizeof(IphoneNewLabelAllocator) + kArenaAlignment) +
                      3 * (sizeof(DefaultAllocator) + kArenaAlignment) +
                      4 * (sizeof(ThreadsafeLinearAllocator) + kArenaAlignment) + sizeof(ThreadTempAllocator) +
                      kArenaAlignment <=
                  MemoryManager::kAllocatorArenaSize,
              "the allocator arena cannot hold the allocators made at activation");
static_assert(sizeof(IphoneNewLabelAllocator) + sizeof(DebugAllocator) + sizeof(ThreadTempAllocator) +
                      3 * kArenaAlignment <=
                  MemoryManager::kAllocatorArenaSize,
              "the allocator arena cannot hold the debug allocator set");

// Job temporary blocks: devices with less than 2 GB get smaller ones, so four allocators with a
// first block each stay a small share of their memory.
constexpr unsigned kLargeJobBlockMemoryMB = 2048;
constexpr int32_t kSmallJobBlockSize = 262144;
constexpr int32_t kLargeJobBlockSize = 1048576;
constexpr int32_t kJobBlockCount = 64;
// The asynchronous allocator's lifetime only fills the header field; it is never checked.
constexpr int32_t kAsyncJobLifetime = 15;

// The stack allocator record is allocated at this source place, as memory reports show it.
constexpr int kStackAllocatorRecordLine = 984;

// The process's manager and its allocators: zero-initialised static storage, usable before any
// constructor of the process has run, never freed.
alignas(kArenaAlignment) unsigned char s_Arena[RoundUpToArenaAlignment(sizeof(MemoryManager)) +
                                               MemoryManager::kAllocatorArenaSize];
MemoryManager* s_Manager = nullptr;

size_t RaiseAlignment(size_t alignment)
{
    // An alignment of 0 means "none"; every block is at least 16-byte aligned.
    if (alignment == 0)
        alignment = 1;
    return ((alignment - 1) | 15) + 1;
}

bool SizeOverflows(size_t size, size_t alignment)
{
    return (alignment - 1) + kOverflowMargin > ~size;
}

bool IsLinkValue(uintptr_t slot)
{
    return slot <= static_cast<uintptr_t>(MemoryManager::kMaxCustomAllocators);
}

// NewDelete's small-block heap while the label is routed directly, when its allocator is always the
// IphoneNewLabelAllocator CreateAllocators binds it to; null when the allocators do not use the heap.
SmallBlockHeap* NewDeleteSmallBlocksOf(BaseAllocator* allocator)
{
    if constexpr (!SmallBlockHeap::kUsedByAllocators)
        return nullptr;
    return &static_cast<IphoneNewLabelAllocator*>(allocator)->GetSmallBlocks();
}
} // namespace MemoryManagerFile

namespace MemoryManagerFile
{
// Out of line, so the entry points that ask for the manager stay small.
[[gnu::noinline, gnu::cold]] MemoryManager* ConstructProcessManager()
{
    unsigned char* allocatorArena = s_Arena + RoundUpToArenaAlignment(sizeof(MemoryManager));
    s_Manager = new (s_Arena) MemoryManager(allocatorArena, MemoryManager::kAllocatorArenaSize);
    return s_Manager;
}
} // namespace MemoryManagerFile

MemoryManager& GetMemoryManager()
{
    using namespace MemoryManagerFile;
    // The first allocation of the process gets here during static initialisation, on the one
    // thread that exists then.
    if (__builtin_expect(s_Manager == nullptr, 0))
        return *ConstructProcessManager();
    return *s_Manager;
}

MemoryManager::MemoryManager(void* allocatorArena, size_t arenaSize)
    : m_ArenaCursor(static_cast<unsigned char*>(allocatorArena)),
      m_ArenaEnd(static_cast<unsigned char*>(allocatorArena) + arenaSize)
{
    for (int slot = 0; slot < kMaxCustomAllocators; ++slot)
        m_CustomSlots[slot] = static_cast<uintptr_t>(slot + 1);
    m_CustomFreeHead = 0;
    LowLevelAllocator::KeepFreedMemoryForReuse();
    m_BootstrapAllocator = ConstructInArena<IphoneNewLabelAllocator>("IOS new_delete");
    BindAllLabels(m_BootstrapAllocator);
}

template <class T, class... Args> T* MemoryManager::ConstructInArena(Args&&... args)
{
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(m_ArenaCursor) + alignof(T) - 1) & ~static_cast<uintptr_t>(alignof(T) - 1);
    if (start + sizeof(T) > reinterpret_cast<uintptr_t>(m_ArenaEnd))
    {
        // The arena is sized for a fixed set of allocators; running out is a build fault, and the
        // log sink may not be usable this early.
        fputs("Memory manager: allocator arena exhausted\n", stderr);
        abort();
    }
    m_ArenaCursor = reinterpret_cast<unsigned char*>(start + sizeof(T));
    return new (reinterpret_cast<void*>(start)) T(std::forward<Args>(args)...);
}

void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_RegisteredCount >= kMaxRegisteredAllocators)
    {
        fputs("Memory manager: too many allocators\n", stderr);
        abort();
    }
    m_Registered[m_RegisteredCount++] = allocator;
}

void MemoryManager::BindAllLabels(BaseAllocator* allocator)
{
    for (LabelEntry& entry : m_Labels)
    {
        entry.allocator = allocator;
        entry.defaultAllocator = nullptr;
    }
}

void MemoryManager::UpdateDirectRouting()
{
    m_RoutesDirectly = m_IsActive && !m_UseDebugAllocator;
    m_NewDeleteSmallBlocks =
        m_RoutesDirectly ? MemoryManagerFile::NewDeleteSmallBlocksOf(m_Labels[kMemNewDeleteId].allocator) : nullptr;
}

void MemoryManager::RequestDebugAllocator(int32_t protectionMode)
{
    if (m_AllocatorsCreated)
        return;
    m_DebugAllocatorRequested = true;
    m_DebugProtectionMode = protectionMode;
}

void MemoryManager::CreateAllocators()
{
    using namespace MemoryManagerFile;
    if (m_DebugAllocatorRequested && !m_UseDebugAllocator)
    {
        BaseAllocator* debug = ConstructInArena<DebugAllocator>(
            "ALLOC_DEBUG", static_cast<DebugAllocator::ProtectionMode>(m_DebugProtectionMode));
        RegisterAllocator(debug);
        BindAllLabels(debug);
        m_UseDebugAllocator = true;
        UpdateDirectRouting();
    }
    if (m_UseDebugAllocator)
        return;

    BaseAllocator* defaultAllocator = ConstructInArena<DefaultAllocator>("ALLOC_DEFAULT");
    RegisterAllocator(defaultAllocator);
    BindAllLabels(defaultAllocator);

    const int32_t jobBlockSize =
        GetPhysicalMemoryMB() < kLargeJobBlockMemoryMB ? kSmallJobBlockSize : kLargeJobBlockSize;
    struct JobAllocatorSpec
    {
        const char* name;
        int32_t lifetime;
        bool checkLifetimes;
        int32_t label;
    };
    const JobAllocatorSpec jobAllocators[] = {
        {"ALLOC_TEMP_JOB_1_FRAME", 1, true, kMemTempJob1FrameId},
        {"ALLOC_TEMP_JOB_2_FRAMES", 2, true, kMemTempJob2FrameId},
        {"ALLOC_TEMP_JOB_4_FRAMES", 4, true, kMemTempJob4FrameId},
        {"ALLOC_TEMP_JOB_ASYNC", kAsyncJobLifetime, false, kMemTempJobAsyncId},
    };
    for (const JobAllocatorSpec& spec : jobAllocators)
    {
        BaseAllocator* jobAllocator = ConstructInArena<ThreadsafeLinearAllocator>(
            spec.name, jobBlockSize, kJobBlockCount, spec.lifetime, spec.checkLifetimes);
        RegisterAllocator(jobAllocator);
        m_Labels[spec.label].allocator = jobAllocator;
    }

    // In the bootstrap allocator's record: it releases the blocks still live after the shutdown.
    BaseAllocator* newDelete = ConstructInArena<IphoneNewLabelAllocator>(
        "IOS new_delete", static_cast<IphoneNewLabelAllocator*>(m_BootstrapAllocator));
    RegisterAllocator(newDelete);
    m_Labels[kMemNewDeleteId].allocator = newDelete;

    BaseAllocator* gameObject = ConstructInArena<DefaultAllocator>("ALLOC_GAMEOBJECT");
    RegisterAllocator(gameObject);
    m_Labels[kMemBaseObjectId].allocator = gameObject;

    BaseAllocator* gfx = ConstructInArena<DefaultAllocator>("ALLOC_GFX");
    RegisterAllocator(gfx);
    for (int32_t id : {kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId,
                       kMemBatchedGeometryId, kMemTextureId})
        m_Labels[id].allocator = gfx;

    m_Labels[kMemTempJobAllocId].allocator = m_Labels[kMemTempJob4FrameId].allocator;
    m_Labels[kMemTempBackgroundJobAllocId].allocator = m_Labels[kMemTempJobAsyncId].allocator;
    m_Labels[kMemBootstrapId].allocator = m_BootstrapAllocator;
    for (LabelEntry& entry : m_Labels)
    {
        const bool isDefault = entry.allocator == defaultAllocator || entry.allocator == gameObject || entry.allocator == gfx;
        entry.defaultAllocator = isDefault ? static_cast<DefaultAllocator*>(entry.allocator) : nullptr;
    }
}

void MemoryManager::InitializeMainThread()
{
    if (!m_AllocatorsCreated)
        ThreadInitialize(kMainThreadTempAllocatorSize);
}

void MemoryManager::ThreadInitialize(size_t tempAllocatorSize)
{
    using namespace MemoryManagerFile;
    const bool isMainThread = CurrentThread::IsMainThread();
    if (isMainThread && !m_AllocatorsCreated)
    {
        CreateAllocators();
        m_ThreadTempAllocator = ConstructInArena<ThreadTempAllocator>("ALLOC_TEMP_THREAD", this);
        RegisterAllocator(m_ThreadTempAllocator);
        // TempAlloc memory lives on one thread's temporary stack; memory handed to jobs uses
        // TempJobAlloc instead.
        m_Labels[kMemTempAllocId].allocator = m_ThreadTempAllocator;
        m_Labels[kMemTempAllocId].shareableLabel = kMemTempJobAllocId;
        m_AllocatorsCreated = true;
        m_IsActive = true;
        UpdateDirectRouting();
    }
    // Under the debug allocator TempAlloc goes to TempOverflow, where the debug allocator sees it;
    // threads that start before activation or after shutdown have no manager to serve them.
    if (m_UseDebugAllocator || m_ThreadTempAllocator == nullptr)
        return;
    void* record =
        Allocate(sizeof(StackAllocator), 64, kMemManager, kAllocateOptionNone, kReportFile, kStackAllocatorRecordLine);
    // The main thread's overflow goes to the 4-frame job memory: it is freed within the frame
    // like the rest of its scratch memory. Other threads overflow to the general heap.
    const MemLabelId fallback = isMainThread ? kMemTempJobAlloc : kMemTempOverflow;
    StackAllocator* stack = new (record) StackAllocator(tempAllocatorSize, fallback, "ALLOC_TEMP_THREAD");
    m_ThreadTempAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
    // Last registered first: the thread's temporary stack and its record go back to the allocators
    // registered before it, which would otherwise keep that block for the slot's next holder.
    for (int i = m_RegisteredCount - 1; i >= 0; --i)
        m_Registered[i]->ThreadCleanup();

    if (!CurrentThread::IsMainThread())
        return;
    m_ThreadTempAllocator = nullptr;
    m_IsActive = false;
    // Every label goes back to the bootstrap allocator, the debug one included.
    m_UseDebugAllocator = false;
    UpdateDirectRouting();
    for (int i = m_RegisteredCount - 1; i >= 0; --i)
    {
        // The object stays in the arena; its storage is never reused.
        m_Registered[i]->~BaseAllocator();
        m_Registered[i] = nullptr;
    }
    m_RegisteredCount = 0;
    BindAllLabels(m_BootstrapAllocator);
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_RegisteredCount; ++i)
        m_Registered[i]->FrameMaintenance(cleanup);
}

void MemoryManager::ThreadFrameMaintenance()
{
    if (m_ThreadTempAllocator != nullptr)
        m_ThreadTempAllocator->FrameMaintenance(false);
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    const int32_t id = label.identifier;
    if (id >= 0 && id < kMemLabelCount)
        return m_UseDebugAllocator ? m_Registered[0] : m_Labels[id].allocator;
    return GetCustomAllocator(id);
}

BaseAllocator* MemoryManager::GetCustomAllocator(int32_t identifier)
{
    const int64_t slot = static_cast<int64_t>(identifier) - kMemFirstCustomLabelId;
    if (slot < 0 || slot >= kMaxCustomAllocators)
        return nullptr;
    Mutex::AutoLock lock(m_CustomMutex);
    const uintptr_t value = m_CustomSlots[slot];
    return MemoryManagerFile::IsLinkValue(value) ? nullptr : reinterpret_cast<BaseAllocator*>(value);
}

BaseAllocator* MemoryManager::GetAllocatorContaining(const void* ptr)
{
    for (int i = 0; i < m_RegisteredCount; ++i)
    {
        BaseAllocator* allocator = m_Registered[i];
        if (allocator->IsAssigned() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_BootstrapAllocator->Contains(ptr))
        return m_BootstrapAllocator;
    if (m_CustomAllocatorCount.load(std::memory_order_relaxed) != 0)
    {
        Mutex::AutoLock lock(m_CustomMutex);
        for (uintptr_t value : m_CustomSlots)
        {
            if (MemoryManagerFile::IsLinkValue(value))
                continue;
            BaseAllocator* allocator = reinterpret_cast<BaseAllocator*>(value);
            if (allocator->Contains(ptr))
                return allocator;
        }
    }
    if (m_ThreadTempAllocator != nullptr && m_ThreadTempAllocator->Contains(ptr))
        return m_ThreadTempAllocator;
    return nullptr;
}

BaseAllocator* MemoryManager::GetAllocatorByIndex(int index)
{
    if (index < 0)
        return nullptr;
    if (index < m_RegisteredCount)
        return m_Registered[index];
    return GetCustomAllocator(kMemFirstCustomLabelId + (index - m_RegisteredCount));
}

MemLabelId MemoryManager::GetShareableLabel(MemLabelId label) const
{
    const int32_t id = label.identifier;
    if (id >= 0 && id < kMemLabelCount && m_Labels[id].shareableLabel != kMemTempLabelsId)
        return MemLabelId(m_Labels[id].shareableLabel);
    return label;
}

MemLabelId MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    Mutex::AutoLock lock(m_CustomMutex);
    if (allocator == nullptr || m_CustomFreeHead >= static_cast<uintptr_t>(kMaxCustomAllocators))
        return MemLabelId(-1);
    const uintptr_t slot = m_CustomFreeHead;
    m_CustomFreeHead = m_CustomSlots[slot];
    m_CustomSlots[slot] = reinterpret_cast<uintptr_t>(allocator);
    m_CustomAllocatorCount.fetch_add(1, std::memory_order_relaxed);
    return MemLabelId(kMemFirstCustomLabelId + static_cast<int32_t>(slot));
}

void MemoryManager::RemoveCustomAllocator(MemLabelId label)
{
    const int64_t slot = static_cast<int64_t>(label.identifier) - kMemFirstCustomLabelId;
    if (slot < 0 || slot >= kMaxCustomAllocators)
        return;
    Mutex::AutoLock lock(m_CustomMutex);
    if (MemoryManagerFile::IsLinkValue(m_CustomSlots[slot]))
        return;
    m_CustomSlots[slot] = m_CustomFreeHead;
    m_CustomFreeHead = static_cast<uintptr_t>(slot);
    m_CustomAllocatorCount.fetch_sub(1, std::memory_order_relaxed);
}

int MemoryManager::GetCustomAllocatorCount()
{
    Mutex::AutoLock lock(m_CustomMutex);
    return m_CustomAllocatorCount.load(std::memory_order_relaxed);
}

uint64_t MemoryManager::GetTotalAllocatedMemory()
{
    uint64_t total = m_BootstrapAllocator->GetAllocatedMemorySize();
    for (int i = 0; i < m_RegisteredCount; ++i)
        total += m_Registered[i]->GetAllocatedMemorySize();
    Mutex::AutoLock lock(m_CustomMutex);
    for (uintptr_t value : m_CustomSlots)
    {
        if (!MemoryManagerFile::IsLinkValue(value))
            total += reinterpret_cast<BaseAllocator*>(value)->GetAllocatedMemorySize();
    }
    return total;
}

uint64_t MemoryManager::GetTotalReservedMemory()
{
    uint64_t total = m_BootstrapAllocator->GetReservedMemorySize();
    for (int i = 0; i < m_RegisteredCount; ++i)
        total += m_Registered[i]->GetReservedMemorySize();
    Mutex::AutoLock lock(m_CustomMutex);
    for (uintptr_t value : m_CustomSlots)
    {
        if (!MemoryManagerFile::IsLinkValue(value))
            total += reinterpret_cast<BaseAllocator*>(value)->GetReservedMemorySize();
    }
    return total;
}

void MemoryManager::ReportSizeOverflow(uint32_t options, int lineMayFail, int lineFatal)
{
    const bool mayFail = (options & kAllocateMayFail) != 0;
    LogWithMode(mayFail ? kModeWarning : kModeFatalError, "Overflow in memory allocator.",
                MemoryManagerFile::kReportFile, mayFail ? lineMayFail : lineFatal);
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file,
                              int line)
{
    // A default allocator's kept block first: the most frequent request, served without the
    // register traffic of the general path below.
    if (IsDirectlyRouted(label) && size != 0 && alignment <= 16)
    {
        // NewDelete's kept small blocks are served by the global new itself (GetNewDeleteSmallBlocks).
        if (QuarnDefaultAllocator<LowLevelAllocator>* keeping = m_Labels[label.identifier].defaultAllocator)
        {
            if (void* kept = keeping->AllocateKeptWithoutCall(size))
                return kept;
        }
    }
    return AllocateGeneral(size, alignment, label, options, file, line);
}

void* MemoryManager::AllocateGeneral(size_t size, size_t alignment, MemLabelId label, uint32_t options,
                                     const char* file, int line)
{
    using namespace MemoryManagerFile;
    if (size == 0)
        size = 1;
    alignment = RaiseAlignment(alignment);
    // Thread temporary memory is the most frequent request: served here without the general
    // routing's register traffic. The allocators exist whenever the manager is active.
    if (label.identifier == kMemTempAllocId && m_IsActive && !SizeOverflows(size, alignment))
    {
        if (void* ptr = m_ThreadTempAllocator->Allocate(size, alignment))
            return ptr;
        return Allocate(size, alignment, kMemTempOverflow, options, file, line);
    }
    // Then every other built-in label: straight to its allocator.
    if (IsDirectlyRouted(label) && !SizeOverflows(size, alignment))
    {
        void* ptr = m_Labels[label.identifier].allocator->Allocate(size, alignment);
        if (__builtin_expect(ptr == nullptr, 0) && (options & kAllocateMayFail) == 0)
            OutOfMemory(size, alignment, label, line, file);
        return ptr;
    }
    return AllocateRouted(size, alignment, label, options, file, line);
}

void* MemoryManager::AllocateRouted(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file,
                                    int line)
{
    using namespace MemoryManagerFile;
    if (SizeOverflows(size, alignment))
    {
        ReportSizeOverflow(options, 1281, 1277);
        return nullptr;
    }

    if (!m_IsActive)
    {
        if (IsTemporaryLabel(label))
            m_PreActivationTempAllocations.fetch_add(1, std::memory_order_relaxed);
        return m_BootstrapAllocator->Allocate(size, alignment);
    }

    if (label.identifier == kMemTempAllocId)
    {
        if (m_ThreadTempAllocator != nullptr)
        {
            if (void* ptr = m_ThreadTempAllocator->Allocate(size, alignment))
                return ptr;
        }
        return Allocate(size, alignment, kMemTempOverflow, options, file, line);
    }

    BaseAllocator* allocator = GetAllocator(label);
    void* ptr = allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
    if (ptr == nullptr && (options & kAllocateMayFail) == 0)
        OutOfMemory(size, alignment, label, line, file);
    return ptr;
}

bool MemoryManager::IsPreActivationTemporaryBlock(const void* ptr)
{
    // Temporary labels skip the ownership test, which is right only for blocks their own allocator
    // handed out: blocks from before activation belong to the bootstrap allocator.
    return m_PreActivationTempAllocations.load(std::memory_order_relaxed) > 0 && m_BootstrapAllocator->Contains(ptr);
}

void* MemoryManager::ReallocateIntoNewBlock(void* ptr, size_t size, size_t alignment, MemLabelId label,
                                            uint32_t options, const char* file, int line)
{
    void* fresh = Allocate(size, alignment, label, options, file, line);
    if (fresh == nullptr)
        return nullptr; // the old block stays with its owner
    BaseAllocator* owner = GetAllocatorContaining(ptr);
    // A block no allocator owns came from the system heap (it is released there too), so the
    // system heap knows its size; copying the new size could read past its end.
    const size_t oldSize = owner != nullptr ? owner->GetPtrSize(ptr) : malloc_usable_size(ptr);
    memcpy(fresh, ptr, std::min(oldSize, size));
    // The ownership search may name the NewDelete allocator, which shares the bootstrap allocator's
    // record: the bootstrap allocator is asked itself.
    if (IsTemporaryLabel(label) && IsPreActivationTemporaryBlock(ptr))
        m_PreActivationTempAllocations.fetch_sub(1, std::memory_order_relaxed);
    if (owner != nullptr)
        owner->Deallocate(ptr);
    else
        free(ptr);
    return fresh;
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t alignment, MemLabelId label, uint32_t options,
                                const char* file, int line)
{
    using namespace MemoryManagerFile;
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    alignment = RaiseAlignment(alignment);
    if (SizeOverflows(size, alignment))
    {
        ReportSizeOverflow(options, 1404, 1400);
        return nullptr;
    }

    if (!m_IsActive)
        return m_BootstrapAllocator->Reallocate(ptr, size, alignment);

    if (!IsTemporaryLabel(label))
    {
        BaseAllocator* allocator = GetAllocator(label);
        if (allocator == nullptr || !allocator->Contains(ptr))
            return ReallocateIntoNewBlock(ptr, size, alignment, label, options, file, line);
        void* moved = allocator->Reallocate(ptr, size, alignment);
        if (moved == nullptr && (options & kAllocateMayFail) == 0)
            OutOfMemory(size, alignment, label, line, file);
        return moved;
    }

    if (IsPreActivationTemporaryBlock(ptr))
        return ReallocateIntoNewBlock(ptr, size, alignment, label, options, file, line);
    BaseAllocator* allocator = label.identifier == kMemTempAllocId ? m_ThreadTempAllocator : GetAllocator(label);
    void* moved = allocator != nullptr ? allocator->Reallocate(ptr, size, alignment) : nullptr;
    if (moved != nullptr)
        return moved;
    // TempOverflow is where the repetition ends: asking it again would never return.
    if (label.identifier == kMemTempOverflowId)
    {
        if ((options & kAllocateMayFail) == 0)
            OutOfMemory(size, alignment, label, line, file);
        return nullptr;
    }
    return Reallocate(ptr, size, alignment, kMemTempOverflow, options, file, line);
}

void MemoryManager::Deallocate(void* ptr, MemLabelId label)
{
    // The counterpart of Allocate's direct route (DeallocateRouted's path for such labels), with a
    // default allocator's release inline.
    if (IsDirectlyRouted(label) && ptr != nullptr)
    {
        const LabelEntry& entry = m_Labels[label.identifier];
        // A default allocator's common release first, with no call, so this route saves no
        // registers; the rest of the direct route is out of line.
        if (entry.defaultAllocator != nullptr && entry.defaultAllocator->KeepWithoutCall(ptr))
            return;
        DeallocateDirect(ptr, label);
        return;
    }
    DeallocateGeneral(ptr, label);
}

void MemoryManager::DeallocateDirect(void* ptr, MemLabelId label)
{
    // The global delete gives NewDelete's small blocks to their heap before it calls here; a release
    // of one under the label from elsewhere goes there too.
    if (label.identifier == kMemNewDeleteId && m_NewDeleteSmallBlocks != nullptr &&
        m_NewDeleteSmallBlocks->ReleaseIfInRange(ptr))
        return;
    const LabelEntry& entry = m_Labels[label.identifier];
    const bool released = entry.defaultAllocator != nullptr ? entry.defaultAllocator->TryDeallocateInline(ptr)
                                                            : entry.allocator->TryDeallocate(ptr);
    if (!released)
        DeallocateUnlabelled(ptr);
}

void MemoryManager::DeallocateGeneral(void* ptr, MemLabelId label)
{
    // The counterpart of Allocate's TempAlloc shortcut.
    if (label.identifier == kMemTempAllocId && m_IsActive && ptr != nullptr && !IsPreActivationTemporaryBlock(ptr))
    {
        if (!m_ThreadTempAllocator->TryDeallocate(ptr))
            Deallocate(ptr, kMemTempOverflow);
        return;
    }
    DeallocateRouted(ptr, label);
}

void MemoryManager::DeallocateRouted(void* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;

    if (!m_IsActive)
    {
        if (IsTemporaryLabel(label) && GetPreActivationTempAllocationCount() > 0 && m_BootstrapAllocator->Contains(ptr))
            m_PreActivationTempAllocations.fetch_sub(1, std::memory_order_relaxed);
        DeallocateUnlabelled(ptr);
        return;
    }

    if (!IsTemporaryLabel(label))
    {
        BaseAllocator* allocator = GetAllocator(label);
        if (allocator == nullptr || !allocator->TryDeallocate(ptr))
            DeallocateUnlabelled(ptr);
        return;
    }

    if (IsPreActivationTemporaryBlock(ptr))
    {
        m_PreActivationTempAllocations.fetch_sub(1, std::memory_order_relaxed);
        m_BootstrapAllocator->Deallocate(ptr);
        return;
    }
    if (label.identifier == kMemTempAllocId)
    {
        if (m_ThreadTempAllocator == nullptr || !m_ThreadTempAllocator->TryDeallocate(ptr))
            Deallocate(ptr, kMemTempOverflow);
        return;
    }
    if (BaseAllocator* allocator = GetAllocator(label))
        allocator->Deallocate(ptr);
}

void MemoryManager::DeallocateUnlabelled(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (BaseAllocator* owner = GetAllocatorContaining(ptr))
        owner->Deallocate(ptr);
    else if (m_IsActive)
        free(ptr);
    // Inactive after shutdown: the block belonged to a destroyed allocator; leave it alone.
}

void MemoryManager::OutOfMemory(size_t size, size_t alignment, MemLabelId label, int line, const char* file)
{
    using namespace MemoryManagerFile;
    char stackBuffer[kReportStackBufferSize];
    char* heapBuffer =
        static_cast<char*>(Allocate(kReportBufferSize, 16, kMemTempAlloc, kAllocateMayFail, kReportFile, 1141));
    char* buffer = heapBuffer != nullptr ? heapBuffer : stackBuffer;
    const size_t capacity = heapBuffer != nullptr ? kReportBufferSize : kReportStackBufferSize;

    const int length = snprintf(buffer, capacity,
                                "Could not allocate memory: System out of memory!\n"
                                "Trying to allocate: %zuB with %zu alignment. MemoryLabel: %s\n"
                                "Allocation happened at: Line:%d in %s\n",
                                size, alignment, GetMemLabelName(label), line, file != nullptr ? file : "");

    const char* message = nullptr;
    int reportLine = 0;
    if (length < 0 || static_cast<size_t>(length) >= capacity)
    {
        PrintConsoleMessage("%s", kOutOfMemoryText);
        message = kOutOfMemoryText;
        reportLine = 1159;
    }
    else
    {
        size_t used = static_cast<size_t>(length);
        if (heapBuffer != nullptr && capacity - used > sizeof(kOverviewTitle) - 1)
        {
            memcpy(buffer + used, kOverviewTitle, sizeof(kOverviewTitle));
            used += sizeof(kOverviewTitle) - 1;
            const int count = m_RegisteredCount + GetCustomAllocatorCount();
            for (int index = 0; index < count; ++index)
            {
                BaseAllocator* allocator = GetAllocatorByIndex(index);
                if (allocator == nullptr)
                    continue;
                char overviewLine[kOverviewLineSize];
                const int lineLength =
                    snprintf(overviewLine, sizeof(overviewLine), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                             allocator->GetName(), allocator->GetAllocatedMemorySize(),
                             allocator->GetPeakAllocatedMemorySize(), allocator->GetReservedMemorySize());
                if (lineLength < 0 || static_cast<size_t>(lineLength) >= sizeof(overviewLine))
                    continue;
                if (used + static_cast<size_t>(lineLength) >= capacity)
                    break;
                memcpy(buffer + used, overviewLine, static_cast<size_t>(lineLength) + 1);
                used += static_cast<size_t>(lineLength);
            }
        }
        PrintConsoleMessage("%s", buffer);
        message = buffer;
        reportLine = 1175;
    }
    // Fatal: the log sink stops the process once the entry is printed and delivered.
    LogWithMode(kOutOfMemoryMode, message, kReportFile, reportLine);
    if (heapBuffer != nullptr)
        Deallocate(heapBuffer, kMemTempAlloc);
}

void* AllocateWithLabel(size_t size, MemLabelId label, size_t alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void* AllocateWithLabelAndOptions(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file,
                                  int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* AllocateZeroedWithLabel(size_t count, size_t elementSize, size_t alignment, MemLabelId label, uint32_t options,
                              const char* file, int line)
{
    // A product past 64 bits asks for the largest size, which the manager reports as an overflow.
    const bool productOverflows = elementSize != 0 && count > SIZE_MAX / elementSize;
    const size_t size = productOverflows ? SIZE_MAX : count * elementSize;
    void* ptr = GetMemoryManager().Allocate(size, alignment, label, options, file, line);
    if (ptr != nullptr)
        memset(ptr, 0, size);
    return ptr;
}

void* ReallocateWithLabel(void* ptr, size_t size, size_t alignment, MemLabelId label, uint32_t options,
                          const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

void FreeWithLabel(void* ptr, MemLabelId label)
{
    if (ptr != nullptr)
        GetMemoryManager().Deallocate(ptr, label);
}

void FreeWithLabelNoThrow(void* ptr, MemLabelId label) noexcept
{
    if (ptr != nullptr)
        GetMemoryManager().Deallocate(ptr, label);
}
