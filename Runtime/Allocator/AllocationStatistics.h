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
    // from the system.
    void Add(size_t size, size_t overhead, size_t reserved);
    void Remove(size_t size, size_t overhead, size_t reserved);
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

private:
    // Written only by the thread that holds it (relaxed loads and stores), except the shared slot.
    struct alignas(64) Slot
    {
        std::atomic<int64_t> allocated{0};
        std::atomic<int64_t> reserved{0};
        std::atomic<int64_t> overhead{0};
        std::atomic<int64_t> count{0};
        std::atomic<int64_t> credit{0}; // freed bytes still to give back to the ceiling
    };
    enum class Field
    {
        kAllocated,
        kReserved,
        kOverhead,
        kCount
    };

    Slot* SlotOfThisThread();
    void RaisePeak(int64_t total);
    int64_t Sum(Field field) const;
    static int64_t Read(const Slot& slot, Field field);

    bool m_ThreadLocal;
    Slot* m_Slots = nullptr; // kThreadSlotCount slots; null for thread-local counters (or no memory)
    Slot m_SharedSlot;       // the only slot of thread-local counters
    alignas(64) std::atomic<int64_t> m_Ceiling{0};
    std::atomic<int64_t> m_Peak{0};
};
