#pragma once
// The allocation counters of one allocator (live blocks, allocated, reserved, overhead and peak
// bytes), kept so that allocating threads never write the same cache line: each thread adds to a
// slot of its own and a read sums the slots. Owned by BaseAllocator; any thread.
//
// Reads: the sums are exact whenever no allocation or release is under way; a read made while
// other threads allocate sees each slot as it was at some moment, so it may miss operations in
// flight (never below 0). How the peak stays cheap: at kCreditLimit.
#include <atomic>
#include <cstddef>
#include <cstdint>

class AllocationStatistics
{
public:
    // Threads that hold a slot of their own at once; later ones (and threads already tearing down
    // their thread-local state) share one slot updated with atomic read-modify-writes.
    static constexpr int kThreadSlotCount = 64;
    // Peak: a shared ceiling holds the allocated bytes plus every slot's unspent credit, so it never
    // falls below the allocated total. A slot draws on its credit (bytes its thread freed) before it
    // charges the ceiling, and charges only the bytes its credit lacks, leaving the credit at 0; each
    // charge raises the peak to the ceiling. With one thread allocating the ceiling equals the total
    // at every charge, so the peak is exact; with several it may exceed the true peak by the other
    // slots' credit, at most (threads - 1) * kCreditLimit. Credit above kCreditLimit goes back to the
    // ceiling, so the shared line is written about once per kCreditLimit / 2 bytes of a thread's
    // churn rather than at every block.
    static constexpr int64_t kCreditLimit = 256 * 1024;

    // threadLocal: only one thread ever updates the counters (no slots, no shared ceiling).
    explicit AllocationStatistics(bool threadLocal);
    ~AllocationStatistics();
    AllocationStatistics(const AllocationStatistics&) = delete;
    AllocationStatistics& operator=(const AllocationStatistics&) = delete;

    // One block came (went): size counts as allocated, overhead as bookkeeping, reserved as taken
    // from the system. Inline where the calling thread's own slot and its credit suffice.
    [[gnu::always_inline]] void Add(size_t size, size_t overhead, size_t reserved)
    {
        if (Slot* slot = OwnSlotOfThisThread())
        {
            const int64_t bytes = static_cast<int64_t>(size);
            const int64_t credit = slot->credit.load(std::memory_order_relaxed);
            if (credit >= bytes)
            {
                slot->credit.store(credit - bytes, std::memory_order_relaxed);
                Count(*slot, bytes, static_cast<int64_t>(overhead), static_cast<int64_t>(reserved), 1);
                return;
            }
        }
        AddCharging(size, overhead, reserved);
    }
    [[gnu::always_inline]] void Remove(size_t size, size_t overhead, size_t reserved)
    {
        if (Slot* slot = OwnSlotOfThisThread())
        {
            const int64_t bytes = static_cast<int64_t>(size);
            const int64_t credit = slot->credit.load(std::memory_order_relaxed) + bytes;
            if (credit <= kCreditLimit)
            {
                slot->credit.store(credit, std::memory_order_relaxed);
                Count(*slot, -bytes, -static_cast<int64_t>(overhead), -static_cast<int64_t>(reserved), -1);
                return;
            }
        }
        RemoveCharging(size, overhead, reserved);
    }
    // A live block an allocator keeps whole for reuse, or hands out again: the block stays counted
    // (its allocations, reserved and overhead bytes, which the allocator corrects by its own count of
    // kept blocks), only its size leaves the allocated and reserved totals. The peak's credit moves
    // as for a release and an allocation. Taking a kept block for another size counts the new size.
    // Inline where the calling thread's own slot and its credit suffice: two counters of one line.
    [[gnu::always_inline]] void Keep(size_t size)
    {
        if (!TryKeep(size))
            KeepCharging(size);
    }
    // Keep where the calling thread already holds a slot of its own and its credit stays within
    // kCreditLimit, with no call; false, changing nothing, otherwise.
    [[gnu::always_inline]] bool TryKeep(size_t size)
    {
        const int index = t_SlotIndex;
        return index >= 0 && index < kThreadSlotCount && TryKeepInOwnSlot(index, size);
    }
    // TryKeep for a caller that has read the thread's slot index and found it its own (0 up to
    // kThreadSlotCount), so the index is neither read nor tested again.
    [[gnu::always_inline]] bool TryKeepInOwnSlot(int index, size_t size)
    {
        if (m_Slots == nullptr)
            return false;
        Slot& slot = m_Slots[index];
        const int64_t bytes = static_cast<int64_t>(size);
        const int64_t credit = slot.credit.load(std::memory_order_relaxed) + bytes;
        if (credit > kCreditLimit)
            return false;
        slot.credit.store(credit, std::memory_order_relaxed);
        slot.kept.store(slot.kept.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
        return true;
    }
    [[gnu::always_inline]] void TakeKept(size_t keptSize, size_t size)
    {
        if (!TryTakeKept(keptSize, size))
            TakeKeptCharging(keptSize, size);
    }
    // TakeKept where the calling thread already holds a slot of its own and its credit covers the
    // size, with no call (for paths that must stay leaves); false, changing nothing, otherwise.
    [[gnu::always_inline]] bool TryTakeKept(size_t keptSize, size_t size)
    {
        const int index = t_SlotIndex;
        return index >= 0 && index < kThreadSlotCount && TryTakeKeptFromOwnSlot(index, keptSize, size);
    }
    // TryTakeKept for a caller that has read the thread's slot index and found it its own.
    [[gnu::always_inline]] bool TryTakeKeptFromOwnSlot(int index, size_t keptSize, size_t size)
    {
        if (m_Slots == nullptr)
            return false;
        Slot& slot = m_Slots[index];
        const int64_t bytes = static_cast<int64_t>(size);
        const int64_t credit = slot.credit.load(std::memory_order_relaxed);
        if (credit < bytes)
            return false;
        slot.credit.store(credit - bytes, std::memory_order_relaxed);
        const int64_t keptBytes = static_cast<int64_t>(keptSize);
        slot.kept.store(slot.kept.load(std::memory_order_relaxed) - keptBytes, std::memory_order_relaxed);
        if (bytes != keptBytes)
            Resize(slot, bytes - keptBytes);
        return true;
    }
    // A kept block leaves for good: its counts go, its size leaves the kept bytes (its credit moved
    // when it was kept).
    void RemoveKept(size_t size, size_t overhead, size_t reserved);
    // Bookkeeping that is not tied to one block; may be negative.
    void AddOverhead(int64_t overheadDelta);

    size_t GetAllocatedBytes() const;
    size_t GetReservedBytes() const;
    size_t GetPeakAllocatedBytes() const;
    size_t GetOverheadBytes() const;
    int GetNumberOfAllocations() const;

    // The calling thread's slot index (taken now if it has none): below kThreadSlotCount, or
    // kThreadSlotCount for the shared slot.
    static int GetCallingThreadSlot();
    // The same, with the slot's read inlined: for the allocators' fast paths.
    static int GetCallingThreadSlotInline()
    {
        const int index = t_SlotIndex;
        return index >= 0 ? index : GetCallingThreadSlot();
    }

    // The calling thread's slot index: -1 before its first allocation, kThreadSlotCount once it is
    // on the shared slot. Written only by AllocationStatistics.cpp. Constant-initialised, so a read
    // costs one thread-local load and no initialisation check.
    static inline thread_local constinit int t_SlotIndex = -1;

private:
    // Written only by the thread that holds it (relaxed loads and stores), except the shared slot.
    struct alignas(64) Slot
    {
        std::atomic<int64_t> allocated{0};
        std::atomic<int64_t> reserved{0};
        std::atomic<int64_t> overhead{0};
        std::atomic<int64_t> count{0};
        std::atomic<int64_t> credit{0}; // freed bytes still to give back to the ceiling
        std::atomic<int64_t> kept{0};   // sizes of blocks counted above that their allocator keeps
    };
    enum class Field
    {
        kAllocated,
        kReserved,
        kOverhead,
        kCount,
        kKept
    };

    Slot* SlotOfThisThread();
    // The calling thread's own slot; null for thread-local counters and the shared slot.
    Slot* OwnSlotOfThisThread()
    {
        if (m_Slots == nullptr)
            return nullptr; // thread-local counters, or no memory for the slots
        const int index = GetCallingThreadSlotInline();
        return index < kThreadSlotCount ? &m_Slots[index] : nullptr;
    }
    // Single-writer updates of a slot: only the slot's thread writes it.
    [[gnu::always_inline]] static void Count(Slot& slot, int64_t allocated, int64_t overhead, int64_t reserved,
                                             int64_t count)
    {
        slot.allocated.store(slot.allocated.load(std::memory_order_relaxed) + allocated, std::memory_order_relaxed);
        slot.reserved.store(slot.reserved.load(std::memory_order_relaxed) + reserved, std::memory_order_relaxed);
        slot.overhead.store(slot.overhead.load(std::memory_order_relaxed) + overhead, std::memory_order_relaxed);
        slot.count.store(slot.count.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    }
    // A kept block taken for another size: the difference counts as allocated and reserved.
    [[gnu::always_inline]] static void Resize(Slot& slot, int64_t delta)
    {
        slot.allocated.store(slot.allocated.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
        slot.reserved.store(slot.reserved.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }
    void AddCharging(size_t size, size_t overhead, size_t reserved);
    void RemoveCharging(size_t size, size_t overhead, size_t reserved);
    void KeepCharging(size_t size);
    void TakeKeptCharging(size_t keptSize, size_t size);
    // The peak's side of a release (an allocation) of bytes by a slot of its own thread.
    void CreditSlot(Slot& slot, int64_t bytes);
    void ChargeSlot(Slot& slot, int64_t bytes);
    void RaisePeak(int64_t total);
    // Thread-local counters: the peak raised to what they count as allocated.
    void RaiseThreadLocalPeak();
    // Every slot's field, unclamped; Sum clamps it at 0.
    int64_t SumUnclamped(Field field) const;
    int64_t Sum(Field field) const;
    // The field less the kept bytes, at least 0.
    int64_t SumLessKept(Field field) const;
    static int64_t Read(const Slot& slot, Field field);

    bool m_ThreadLocal;
    Slot* m_Slots = nullptr; // kThreadSlotCount slots; null for thread-local counters (or no memory)
    Slot m_SharedSlot;       // the only slot of thread-local counters
    alignas(64) std::atomic<int64_t> m_Ceiling{0};
    std::atomic<int64_t> m_Peak{0};
};
