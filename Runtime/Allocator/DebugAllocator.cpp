#include "Runtime/Allocator/DebugAllocator.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(QUARN_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace DebugAllocatorCpp
{
constexpr size_t kInitialTableCapacity = 1024;

struct BlockHeader
{
    uint64_t requestedSize;
    uint16_t distanceFromMapping;
    uint16_t mappingSlack;
    uint32_t marker;
};
static_assert(sizeof(BlockHeader) == DebugAllocator::kHeaderSize, "the block header layout is fixed");

uint16_t Saturate16(size_t value)
{
    return value > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(value);
}

size_t HashAddress(uintptr_t address)
{
    // Blocks lie at page offsets that share their low bits; mix them all in.
    uint64_t h = static_cast<uint64_t>(address) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

void* MapAnonymous(size_t size)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// Replaces the range's pages by a reservation without access: a touch faults, the memory goes
// back to the system, and the system places no other mapping there while it lasts.
bool ReserveWithoutAccess(uintptr_t start, size_t size)
{
    void* p = mmap(reinterpret_cast<void*>(start), size, PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
    return p == reinterpret_cast<void*>(start);
}

// Half the system's limit of mapping entries per process (read without allocating: the allocator
// may serve the first allocation of all).
size_t MappingBudgetFromSystem()
{
    constexpr size_t kUsualLimit = 65530;
    size_t limit = kUsualLimit;
    const int file = open("/proc/sys/vm/max_map_count", O_RDONLY | O_CLOEXEC);
    if (file >= 0)
    {
        char text[32] = {};
        const ssize_t length = read(file, text, sizeof(text) - 1);
        close(file);
        size_t value = 0;
        for (ssize_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + static_cast<size_t>(text[i] - '0');
        if (value > 0)
            limit = value;
    }
    return limit / 2;
}

// LeakSanitizer follows pointers only through its own heap and the process's fixed roots, not
// through the guarded blocks (mappings of ours; registering each as a root region makes its check
// cost blocks times mappings, minutes at exit). A block served from the C heap, which only guarded
// blocks may point to, is therefore left out of its report, and scanned as a root.
void LeaveOutOfLeakCheck(const void* heapBlock)
{
#if defined(QUARN_ADDRESS_SANITIZER)
    __lsan_ignore_object(heapBlock);
#else
    (void)heapBlock;
#endif
}

void AnnounceUnguardedBlocks()
{
    static const char kMessage[] =
        "Debug allocator: the system's limit of memory mappings is near; blocks are served without a "
        "guard page until guarded ones are released\n";
    const ssize_t written = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
    (void)written; // nothing to do if even the standard error is gone
}
} // namespace DebugAllocatorCpp

DebugAllocator::ProtectionMode DebugAllocator::ProtectionModeFromOption(const char* firstValue)
{
    if (firstValue != nullptr && firstValue[0] == '0')
        return kNoGuard;
    if (firstValue != nullptr && firstValue[0] == '1')
        return kReadOnlyGuard;
    return kNoAccessGuard;
}

DebugAllocator::DebugAllocator(const char* name, ProtectionMode mode, MapFunction map, size_t mappingBudget)
    : BaseAllocator(name), m_Map(map != nullptr ? map : &DebugAllocatorCpp::MapAnonymous),
      m_PageSize(static_cast<size_t>(getpagesize())), m_ProtectionMode(mode),
      m_MappingBudget(mappingBudget != 0 ? mappingBudget : DebugAllocatorCpp::MappingBudgetFromSystem())
{
}

DebugAllocator::~DebugAllocator()
{
    if (m_Table != nullptr)
        munmap(m_Table, m_TableCapacity * sizeof(Record));
    if (m_Quarantine == nullptr)
        return;
    for (size_t i = 0; i < m_QuarantineCount; ++i)
    {
        const Range& range = m_Quarantine[(m_QuarantineOldest + i) % kQuarantineRanges];
        munmap(reinterpret_cast<void*>(range.start), range.size);
    }
    munmap(m_Quarantine, kQuarantineRanges * sizeof(Range));
}

DebugAllocator::Range DebugAllocator::Quarantine(const Range& released)
{
    if (m_Quarantine == nullptr)
    {
        // Its own mapping, as for the table: the allocator cannot allocate through the manager.
        m_Quarantine = static_cast<Range*>(DebugAllocatorCpp::MapAnonymous(kQuarantineRanges * sizeof(Range)));
        if (m_Quarantine == nullptr)
            return released; // no quarantine: the range goes back to the system at once
    }
    if (m_QuarantineCount < kQuarantineRanges)
    {
        m_Quarantine[(m_QuarantineOldest + m_QuarantineCount) % kQuarantineRanges] = released;
        ++m_QuarantineCount;
        return Range{0, 0};
    }
    const Range oldest = m_Quarantine[m_QuarantineOldest];
    m_Quarantine[m_QuarantineOldest] = released;
    m_QuarantineOldest = (m_QuarantineOldest + 1) % kQuarantineRanges;
    return oldest;
}

void* DebugAllocator::Allocate(size_t size, size_t alignment)
{
    using namespace DebugAllocatorCpp;
    if (alignment < 16)
        alignment = 16;
    // The block, its header, the alignment slack and the guard page, in whole pages.
    if (size > SIZE_MAX / 2 || alignment > SIZE_MAX / 4)
        return nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!ReserveGuardedBlock())
            return AllocateUnguarded(size, alignment);
    }
    const size_t mappingSize = (size + alignment + 2 * m_PageSize + 15) & ~(m_PageSize - 1);
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_Map(mappingSize));
    if (start == 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_MappingsInUse -= MappingsPerBlock();
        return nullptr;
    }

    const uintptr_t guard = start + mappingSize - m_PageSize;
    if (m_ProtectionMode == kNoAccessGuard)
    {
        mprotect(reinterpret_cast<void*>(guard), m_PageSize, PROT_NONE);
        madvise(reinterpret_cast<void*>(guard), m_PageSize, MADV_DONTNEED);
    }
    else if (m_ProtectionMode == kReadOnlyGuard)
    {
        mprotect(reinterpret_cast<void*>(guard), m_PageSize, PROT_READ);
    }

    const uintptr_t block = (guard - size) & ~static_cast<uintptr_t>(alignment - 1);
    BlockHeader* header = reinterpret_cast<BlockHeader*>(block - kHeaderSize);
    header->requestedSize = size;
    header->distanceFromMapping = Saturate16(block - start);
    header->mappingSlack = Saturate16(mappingSize - size);
    header->marker = kMarker;

    Mutex::AutoLock lock(m_Mutex);
    if (!InsertRecord(Record{block, start, mappingSize, size}))
    {
        munmap(reinterpret_cast<void*>(start), mappingSize);
        m_MappingsInUse -= MappingsPerBlock();
        return nullptr;
    }
    AddAllocationStatistics(size, mappingSize - size, mappingSize);
    return reinterpret_cast<void*>(block);
}

bool DebugAllocator::ReserveGuardedBlock()
{
    const size_t needed = MappingsPerBlock();
    // Live blocks keep their guards before released ranges keep their quarantine.
    while (m_MappingsInUse + needed > m_MappingBudget && m_QuarantineCount > 0)
    {
        const Range oldest = m_Quarantine[m_QuarantineOldest];
        m_QuarantineOldest = (m_QuarantineOldest + 1) % kQuarantineRanges;
        --m_QuarantineCount;
        munmap(reinterpret_cast<void*>(oldest.start), oldest.size);
        --m_MappingsInUse;
    }
    if (m_MappingsInUse + needed > m_MappingBudget)
        return false;
    m_MappingsInUse += needed;
    return true;
}

void* DebugAllocator::AllocateUnguarded(size_t size, size_t alignment)
{
    // The caller holds m_Mutex. The header sits in the alignment slack before the block; the
    // record remembers where the heap allocation starts.
    using namespace DebugAllocatorCpp;
    void* base = nullptr;
    if (posix_memalign(&base, alignment, alignment + size) != 0)
        return nullptr;
    LeaveOutOfLeakCheck(base);
    const uintptr_t block = reinterpret_cast<uintptr_t>(base) + alignment;
    BlockHeader* header = reinterpret_cast<BlockHeader*>(block - kHeaderSize);
    header->requestedSize = size;
    header->distanceFromMapping = 0;
    header->mappingSlack = 0;
    header->marker = kMarker;
    if (!InsertRecord(Record{block, 0, alignment, size}))
    {
        free(base);
        return nullptr;
    }
    ++m_UnguardedBlocks;
    if (!m_AnnouncedUnguarded)
    {
        m_AnnouncedUnguarded = true;
        AnnounceUnguardedBlocks();
    }
    AddAllocationStatistics(size, alignment, alignment + size);
    return reinterpret_cast<void*>(block);
}

size_t DebugAllocator::GetUnguardedBlockCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_UnguardedBlocks;
}

void* DebugAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    void* fresh = Allocate(size, alignment);
    if (ptr != nullptr && fresh != nullptr)
    {
        const size_t oldSize = GetPtrSize(ptr);
        memcpy(fresh, ptr, oldSize < size ? oldSize : size);
        Deallocate(ptr);
    }
    return fresh;
}

void DebugAllocator::Deallocate(void* ptr)
{
    using namespace DebugAllocatorCpp;
    if (ptr == nullptr)
        return;
    Record record;
    {
        Mutex::AutoLock lock(m_Mutex);
        Record* found = FindRecord(reinterpret_cast<uintptr_t>(ptr));
        // Not ours, or released already: nothing of it may be touched.
        if (found == nullptr)
            return;
        record = *found;
        found->block = kTombstone;
        --m_TableLive;
        if (record.mappingStart == 0)
        {
            // From the C heap: mappingSize is its distance from the heap allocation's start.
            RemoveAllocationStatistics(record.requestedSize, record.mappingSize, record.mappingSize + record.requestedSize);
            --m_UnguardedBlocks;
            reinterpret_cast<BlockHeader*>(record.block - kHeaderSize)->marker = 0;
            free(reinterpret_cast<void*>(record.block - record.mappingSize));
            return;
        }
        RemoveAllocationStatistics(record.requestedSize, record.mappingSize - record.requestedSize, record.mappingSize);
    }
    reinterpret_cast<BlockHeader*>(record.block - kHeaderSize)->marker = 0;
    const Range released{record.mappingStart, record.mappingSize};
    Range leaving = released;
    const bool reserved = ReserveWithoutAccess(released.start, released.size);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_MappingsInUse -= MappingsPerBlock();
        if (reserved)
        {
            leaving = Quarantine(released);
            if (leaving.start != released.start)
            {
                // The released range now waits in the quarantine (one entry); a range it pushed
                // out leaves it.
                ++m_MappingsInUse;
                if (leaving.size != 0)
                    --m_MappingsInUse;
            }
        }
    }
    if (leaving.size != 0)
        munmap(reinterpret_cast<void*>(leaving.start), leaving.size);
}

bool DebugAllocator::Contains(const void* ptr) const
{
    if (ptr == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    return FindRecord(reinterpret_cast<uintptr_t>(ptr)) != nullptr;
}

size_t DebugAllocator::GetPtrSize(const void* ptr) const
{
    if (ptr == nullptr)
        return 0;
    Mutex::AutoLock lock(m_Mutex);
    const Record* record = FindRecord(reinterpret_cast<uintptr_t>(ptr));
    return record != nullptr ? record->requestedSize : 0;
}

bool DebugAllocator::GetMapping(const void* ptr, uintptr_t& start, size_t& size) const
{
    Mutex::AutoLock lock(m_Mutex);
    const Record* record = FindRecord(reinterpret_cast<uintptr_t>(ptr));
    if (record == nullptr || record->mappingStart == 0)
        return false;
    start = record->mappingStart;
    size = record->mappingSize;
    return true;
}

DebugAllocator::Record* DebugAllocator::FindRecord(uintptr_t block) const
{
    if (m_Table == nullptr || block <= kTombstone)
        return nullptr;
    const size_t mask = m_TableCapacity - 1;
    for (size_t i = DebugAllocatorCpp::HashAddress(block) & mask;; i = (i + 1) & mask)
    {
        Record& record = m_Table[i];
        if (record.block == block)
            return &record;
        if (record.block == 0)
            return nullptr;
    }
}

bool DebugAllocator::InsertRecord(const Record& record)
{
    // At most half full with tombstones counted, so every probe ends at an empty slot.
    if ((m_TableUsed + 1) * 2 > m_TableCapacity && !GrowTable())
        return false;
    const size_t mask = m_TableCapacity - 1;
    for (size_t i = DebugAllocatorCpp::HashAddress(record.block) & mask;; i = (i + 1) & mask)
    {
        if (m_Table[i].block == 0)
        {
            m_Table[i] = record;
            ++m_TableUsed;
            ++m_TableLive;
            return true;
        }
    }
}

bool DebugAllocator::GrowTable()
{
    // The table lives in its own mapping: the allocator serves the manager, so it cannot allocate
    // through it. It grows only when live blocks need the room; tombstones are dropped on rehash.
    size_t capacity = m_TableCapacity == 0 ? DebugAllocatorCpp::kInitialTableCapacity : m_TableCapacity;
    while ((m_TableLive + 1) * 4 > capacity)
        capacity *= 2;
    Record* table = static_cast<Record*>(DebugAllocatorCpp::MapAnonymous(capacity * sizeof(Record)));
    if (table == nullptr)
        return false;
    Record* old = m_Table;
    const size_t oldCapacity = m_TableCapacity;
    m_Table = table; // fresh anonymous memory reads zero: every slot empty
    m_TableCapacity = capacity;
    m_TableUsed = 0;
    const size_t live = m_TableLive;
    m_TableLive = 0;
    for (size_t i = 0; i < oldCapacity; ++i)
    {
        if (old[i].block > kTombstone)
            InsertRecord(old[i]);
    }
    m_TableLive = live;
    if (old != nullptr)
        munmap(old, oldCapacity * sizeof(Record));
    return true;
}
