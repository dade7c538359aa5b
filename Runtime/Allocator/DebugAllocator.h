#pragma once
// The allocator "ALLOC_DEBUG" that replaces every label's allocator (but the thread temporary one) when the command
// line asks for it ("-debugallocator"): each block gets its own memory mapping whose last page is a guard, with the
// block's end placed against it, so an overrun faults at once. A released block's range stays reserved without access
// while the last kQuarantineRanges releases wait in a quarantine, so a use after release faults too. No address window
// is assumed, so the allocator serves alike under any address-space layout. Diagnosis only: every block costs at least
// two pages and a few system calls.
//
// Threads: any. The table, the quarantine and the statistics are guarded by m_Mutex.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <cstddef>
#include <cstdint>

// Every guarded block costs the process one or two mapping entries (the guard splits its
// mapping), and the system limits their number (vm.max_map_count, about 65,000), which a large
// game's start-up alone can reach. So the guarded blocks and the quarantine keep to a budget of
// half that limit, leaving the rest to the libraries, thread stacks and sanitizers: at the budget
// the quarantine gives back its oldest ranges first, and when none is left further blocks come
// from the C heap without a guard (announced once on the standard error) until guarded blocks are
// released. A diagnosis that serves fewer blocks guarded beats a process that cannot start.
//
// Each block is preceded by a 16-byte header: the requested size (64 bits), the distance from the
// mapping start to the block and the mapping size minus the requested size (16 bits each, 0xFFFF
// when they do not fit), and the marker 0x0D09F00D (cleared on release). Ownership is answered
// from the allocator's own table of live blocks, never from the bytes before a pointer: the memory
// manager asks every allocator about foreign pointers, whose preceding bytes may be unmapped.
class DebugAllocator final : public BaseAllocator
{
public:
    enum ProtectionMode : int32_t
    {
        kNoGuard = 0,       // the guard page stays writable
        kReadOnlyGuard = 1, // reads past the end pass, writes fault
        kNoAccessGuard = 2, // any access past the end faults; the default
    };
    static constexpr uint32_t kMarker = 0x0D09F00D;
    static constexpr size_t kHeaderSize = 16;
    // Released ranges kept reserved at once. Each costs the process one mapping entry at most
    // (the system allows about 65,000), no memory.
    static constexpr size_t kQuarantineRanges = 4096;
    // Maps size bytes of fresh read-write memory wherever the system chooses; null when it fails.
    // The system's mmap by default; tests stand in for where the system puts mappings.
    using MapFunction = void* (*)(size_t size);

    // The mode named by the option's first value: "0..." and "1..." choose those modes, anything
    // else (or no value: null or empty) the no-access guard.
    static ProtectionMode ProtectionModeFromOption(const char* firstValue);

    // mappingBudget: the mapping entries guarded blocks and the quarantine may use; 0 takes half
    // the system's limit.
    DebugAllocator(const char* name, ProtectionMode mode, MapFunction map = nullptr, size_t mappingBudget = 0);
    // Forgets the table; blocks still mapped stay mapped (their owners may outlive the allocator).
    // The quarantined ranges go back to the system.
    ~DebugAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

    ProtectionMode GetProtectionMode() const { return m_ProtectionMode; }
    size_t GetPageSize() const { return m_PageSize; }
    // The mapping a live block lies in; false for anything else, blocks served without a guard too.
    bool GetMapping(const void* ptr, uintptr_t& start, size_t& size) const;
    // Live blocks served from the C heap, without a guard, because the mapping budget was used up.
    size_t GetUnguardedBlockCount() const;
    size_t GetMappingBudget() const { return m_MappingBudget; }

private:
    // A live block: the table's key is the block address.
    struct Record
    {
        uintptr_t block; // 0: never used; kTombstone: removed
        uintptr_t mappingStart; // 0: a block from the C heap, without a guard
        size_t mappingSize;
        size_t requestedSize;
    };
    static constexpr uintptr_t kTombstone = 1;

    // Table operations; the caller holds m_Mutex.
    Record* FindRecord(uintptr_t block) const;
    bool InsertRecord(const Record& record);
    bool GrowTable();

    struct Range
    {
        uintptr_t start;
        size_t size;
    };
    // Takes the released range into the quarantine; answers the range it pushes out (size 0 when
    // none). The caller holds m_Mutex.
    Range Quarantine(const Range& released);
    // Mapping entries a guarded block takes in this mode.
    size_t MappingsPerBlock() const { return m_ProtectionMode == kNoGuard ? 1 : 2; }
    // Makes room in the budget for one more guarded block, giving back quarantined ranges if need
    // be; false when even that leaves no room.
    bool ReserveGuardedBlock();
    void* AllocateUnguarded(size_t size, size_t alignment);

    MapFunction m_Map;
    size_t m_PageSize;
    ProtectionMode m_ProtectionMode;

    mutable Mutex m_Mutex;
    Record* m_Table = nullptr; // open addressing, capacity a power of two; guarded by m_Mutex
    size_t m_TableCapacity = 0;
    size_t m_TableUsed = 0; // live records and tombstones
    size_t m_TableLive = 0;
    Range* m_Quarantine = nullptr; // a ring of kQuarantineRanges, in its own mapping; guarded by m_Mutex
    size_t m_QuarantineOldest = 0;
    size_t m_QuarantineCount = 0;
    size_t m_MappingBudget;
    size_t m_MappingsInUse = 0; // guarded blocks' and quarantined ranges'; guarded by m_Mutex
    size_t m_UnguardedBlocks = 0; // guarded by m_Mutex
    bool m_AnnouncedUnguarded = false;
};
