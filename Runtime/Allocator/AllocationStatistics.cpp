#include "Runtime/Allocator/AllocationStatistics.h"

#include <cstdlib>
#include <new>

namespace AllocationStatisticsFile
{
// Which slot of every AllocationStatistics the calling thread writes: process-wide, so a thread
// has the same index in every allocator. A thread takes the lowest free index at its first
// allocation and gives it back when it ends; the next thread to take it goes on from the values
// its last holder left (the hand-over through s_TakenSlots orders the two holders' writes).
constexpr int kNoSlotYet = -1;
constexpr int kSharedSlot = AllocationStatistics::kThreadSlotCount;
static_assert(AllocationStatistics::kThreadSlotCount == 64, "s_TakenSlots has one bit per slot");

std::atomic<uint64_t> s_TakenSlots{0};
static_assert(kNoSlotYet == -1, "AllocationStatistics::t_SlotIndex starts with no slot");

// Gives the thread's slot back when the thread ends. Allocations made after that, by later
// destructors of the exiting thread, use the shared slot: a slot taken then would never be
// given back.
using Statistics = AllocationStatistics;

struct SlotRelease
{
    bool armed = false;
    ~SlotRelease()
    {
        const int index = Statistics::t_SlotIndex;
        if (index >= 0 && index < kSharedSlot)
            s_TakenSlots.fetch_and(~(uint64_t(1) << index), std::memory_order_release);
        Statistics::t_SlotIndex = kSharedSlot;
    }
};
thread_local SlotRelease t_SlotRelease;

[[gnu::noinline]] int TakeSlot()
{
    uint64_t taken = s_TakenSlots.load(std::memory_order_relaxed);
    for (;;)
    {
        if (taken == ~uint64_t(0))
        {
            Statistics::t_SlotIndex = kSharedSlot;
            return kSharedSlot;
        }
        const int index = __builtin_ctzll(~taken);
        if (s_TakenSlots.compare_exchange_weak(taken, taken | (uint64_t(1) << index), std::memory_order_acquire,
                                               std::memory_order_relaxed))
        {
            Statistics::t_SlotIndex = index;
            t_SlotRelease.armed = true; // the first use registers the release at thread exit
            return index;
        }
    }
}

inline int SlotIndexOfThisThread()
{
    const int index = Statistics::t_SlotIndex;
    return index != kNoSlotYet ? index : TakeSlot();
}

// Single-writer update: the slot's thread is the only one that writes it.
inline void AddTo(std::atomic<int64_t>& counter, int64_t delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
} // namespace AllocationStatisticsFile

int AllocationStatistics::GetCallingThreadSlot()
{
    return AllocationStatisticsFile::SlotIndexOfThisThread();
}

AllocationStatistics::AllocationStatistics(bool threadLocal) : m_ThreadLocal(threadLocal)
{
    if (threadLocal)
        return;
    // From the system heap: the allocators that own these counters sit below the memory manager.
    // Without it every thread shares the one slot, which stays correct, only slower.
    void* memory = aligned_alloc(alignof(Slot), sizeof(Slot) * kThreadSlotCount);
    if (memory != nullptr)
        m_Slots = new (memory) Slot[kThreadSlotCount];
}

AllocationStatistics::~AllocationStatistics()
{
    free(m_Slots); // Slot holds only atomics of integers: nothing to destroy
}

AllocationStatistics::Slot* AllocationStatistics::SlotOfThisThread()
{
    if (m_Slots == nullptr)
        return &m_SharedSlot;
    const int index = AllocationStatisticsFile::SlotIndexOfThisThread();
    return index < kThreadSlotCount ? &m_Slots[index] : &m_SharedSlot;
}

void AllocationStatistics::RaisePeak(int64_t total)
{
    int64_t peak = m_Peak.load(std::memory_order_relaxed);
    while (total > peak && !m_Peak.compare_exchange_weak(peak, total, std::memory_order_relaxed))
    {
    }
}

// The paths the inline Add and Remove leave here: thread-local counters, the shared slot, and a
// slot whose credit does not cover the block (or is past its limit).
void AllocationStatistics::AddCharging(size_t size, size_t overhead, size_t reserved)
{
    using namespace AllocationStatisticsFile;
    const int64_t bytes = static_cast<int64_t>(size);
    if (m_ThreadLocal)
    {
        Slot& slot = m_SharedSlot;
        AddTo(slot.allocated, bytes);
        AddTo(slot.reserved, static_cast<int64_t>(reserved));
        AddTo(slot.overhead, static_cast<int64_t>(overhead));
        AddTo(slot.count, 1);
        RaiseThreadLocalPeak();
        return;
    }

    Slot* slot = SlotOfThisThread();
    if (slot == &m_SharedSlot)
    {
        // Shared by several threads: no credit, every block charges the ceiling.
        RaisePeak(m_Ceiling.fetch_add(bytes, std::memory_order_relaxed) + bytes);
        slot->allocated.fetch_add(bytes, std::memory_order_relaxed);
        slot->reserved.fetch_add(static_cast<int64_t>(reserved), std::memory_order_relaxed);
        slot->overhead.fetch_add(static_cast<int64_t>(overhead), std::memory_order_relaxed);
        slot->count.fetch_add(1, std::memory_order_relaxed);
        return;
    }

    // The ceiling is charged before the block is counted, so it never lags the total.
    ChargeSlot(*slot, bytes);
    AddTo(slot->allocated, bytes);
    AddTo(slot->reserved, static_cast<int64_t>(reserved));
    AddTo(slot->overhead, static_cast<int64_t>(overhead));
    AddTo(slot->count, 1);
}

void AllocationStatistics::RemoveCharging(size_t size, size_t overhead, size_t reserved)
{
    using namespace AllocationStatisticsFile;
    const int64_t bytes = static_cast<int64_t>(size);
    if (m_ThreadLocal)
    {
        Slot& slot = m_SharedSlot;
        AddTo(slot.allocated, -bytes);
        AddTo(slot.reserved, -static_cast<int64_t>(reserved));
        AddTo(slot.overhead, -static_cast<int64_t>(overhead));
        AddTo(slot.count, -1);
        return;
    }

    Slot* slot = SlotOfThisThread();
    if (slot == &m_SharedSlot)
    {
        slot->allocated.fetch_sub(bytes, std::memory_order_relaxed);
        slot->reserved.fetch_sub(static_cast<int64_t>(reserved), std::memory_order_relaxed);
        slot->overhead.fetch_sub(static_cast<int64_t>(overhead), std::memory_order_relaxed);
        slot->count.fetch_sub(1, std::memory_order_relaxed);
        m_Ceiling.fetch_sub(bytes, std::memory_order_relaxed);
        return;
    }

    // A block may be freed by another thread than the one that allocated it: this slot's counts
    // may go below 0, only the sum over the slots means anything.
    AddTo(slot->allocated, -bytes);
    AddTo(slot->reserved, -static_cast<int64_t>(reserved));
    AddTo(slot->overhead, -static_cast<int64_t>(overhead));
    AddTo(slot->count, -1);
    CreditSlot(*slot, bytes);
}

void AllocationStatistics::ChargeSlot(Slot& slot, int64_t bytes)
{
    const int64_t credit = slot.credit.load(std::memory_order_relaxed);
    if (credit >= bytes)
    {
        slot.credit.store(credit - bytes, std::memory_order_relaxed);
        return;
    }
    slot.credit.store(0, std::memory_order_relaxed);
    const int64_t charge = bytes - credit;
    RaisePeak(m_Ceiling.fetch_add(charge, std::memory_order_relaxed) + charge);
}

void AllocationStatistics::CreditSlot(Slot& slot, int64_t bytes)
{
    const int64_t credit = slot.credit.load(std::memory_order_relaxed) + bytes;
    if (credit <= kCreditLimit)
    {
        slot.credit.store(credit, std::memory_order_relaxed);
        return;
    }
    // Keep half, so a thread that frees and allocates around the limit does not hit the shared
    // line at every block. The credit still covers what the ceiling gives back until the store.
    const int64_t kept = kCreditLimit / 2;
    m_Ceiling.fetch_sub(credit - kept, std::memory_order_relaxed);
    slot.credit.store(kept, std::memory_order_relaxed);
}

void AllocationStatistics::RaiseThreadLocalPeak()
{
    const int64_t allocated =
        m_SharedSlot.allocated.load(std::memory_order_relaxed) - m_SharedSlot.kept.load(std::memory_order_relaxed);
    if (allocated > m_Peak.load(std::memory_order_relaxed))
        m_Peak.store(allocated, std::memory_order_relaxed);
}

// The kept-block paths past the inline Keep and TakeKept: as AddCharging and RemoveCharging, with
// the block's counts left as they are.
void AllocationStatistics::KeepCharging(size_t size)
{
    using namespace AllocationStatisticsFile;
    const int64_t bytes = static_cast<int64_t>(size);
    if (m_ThreadLocal)
    {
        AddTo(m_SharedSlot.kept, bytes);
        return;
    }
    Slot* slot = SlotOfThisThread();
    if (slot == &m_SharedSlot)
    {
        m_Ceiling.fetch_sub(bytes, std::memory_order_relaxed);
        slot->kept.fetch_add(bytes, std::memory_order_relaxed);
        return;
    }
    CreditSlot(*slot, bytes);
    AddTo(slot->kept, bytes);
}

void AllocationStatistics::TakeKeptCharging(size_t keptSize, size_t size)
{
    using namespace AllocationStatisticsFile;
    const int64_t bytes = static_cast<int64_t>(size);
    const int64_t keptBytes = static_cast<int64_t>(keptSize);
    if (m_ThreadLocal)
    {
        AddTo(m_SharedSlot.kept, -keptBytes);
        Resize(m_SharedSlot, bytes - keptBytes);
        RaiseThreadLocalPeak();
        return;
    }
    Slot* slot = SlotOfThisThread();
    if (slot == &m_SharedSlot)
    {
        RaisePeak(m_Ceiling.fetch_add(bytes, std::memory_order_relaxed) + bytes);
        slot->allocated.fetch_add(bytes - keptBytes, std::memory_order_relaxed);
        slot->reserved.fetch_add(bytes - keptBytes, std::memory_order_relaxed);
        slot->kept.fetch_sub(keptBytes, std::memory_order_relaxed);
        return;
    }
    ChargeSlot(*slot, bytes);
    AddTo(slot->kept, -keptBytes);
    Resize(*slot, bytes - keptBytes);
}

// The ceiling gave the block's bytes back when it was kept.
void AllocationStatistics::RemoveKept(size_t size, size_t overhead, size_t reserved)
{
    using namespace AllocationStatisticsFile;
    const int64_t bytes = static_cast<int64_t>(size);
    Slot* slot = m_ThreadLocal ? &m_SharedSlot : SlotOfThisThread();
    if (!m_ThreadLocal && slot == &m_SharedSlot)
    {
        slot->allocated.fetch_sub(bytes, std::memory_order_relaxed);
        slot->reserved.fetch_sub(static_cast<int64_t>(reserved), std::memory_order_relaxed);
        slot->overhead.fetch_sub(static_cast<int64_t>(overhead), std::memory_order_relaxed);
        slot->count.fetch_sub(1, std::memory_order_relaxed);
        slot->kept.fetch_sub(bytes, std::memory_order_relaxed);
        return;
    }
    AddTo(slot->allocated, -bytes);
    AddTo(slot->reserved, -static_cast<int64_t>(reserved));
    AddTo(slot->overhead, -static_cast<int64_t>(overhead));
    AddTo(slot->count, -1);
    AddTo(slot->kept, -bytes);
}

void AllocationStatistics::AddOverhead(int64_t overheadDelta)
{
    if (m_ThreadLocal)
        AllocationStatisticsFile::AddTo(m_SharedSlot.overhead, overheadDelta);
    else
        m_SharedSlot.overhead.fetch_add(overheadDelta, std::memory_order_relaxed);
}

int64_t AllocationStatistics::Read(const Slot& slot, Field field)
{
    switch (field)
    {
    case Field::kAllocated:
        return slot.allocated.load(std::memory_order_relaxed);
    case Field::kReserved:
        return slot.reserved.load(std::memory_order_relaxed);
    case Field::kOverhead:
        return slot.overhead.load(std::memory_order_relaxed);
    case Field::kCount:
        return slot.count.load(std::memory_order_relaxed);
    case Field::kKept:
        return slot.kept.load(std::memory_order_relaxed);
    }
    return 0;
}

int64_t AllocationStatistics::SumUnclamped(Field field) const
{
    int64_t total = Read(m_SharedSlot, field);
    if (m_Slots != nullptr)
    {
        for (int i = 0; i < kThreadSlotCount; ++i)
            total += Read(m_Slots[i], field);
    }
    return total;
}

int64_t AllocationStatistics::Sum(Field field) const
{
    // A read racing a block that one thread allocated and another freed may see only the release.
    const int64_t total = SumUnclamped(field);
    return total > 0 ? total : 0;
}

int64_t AllocationStatistics::SumLessKept(Field field) const
{
    const int64_t total = SumUnclamped(field) - SumUnclamped(Field::kKept);
    return total > 0 ? total : 0;
}

size_t AllocationStatistics::GetAllocatedBytes() const
{
    return static_cast<size_t>(SumLessKept(Field::kAllocated));
}

size_t AllocationStatistics::GetReservedBytes() const
{
    return static_cast<size_t>(SumLessKept(Field::kReserved));
}

size_t AllocationStatistics::GetPeakAllocatedBytes() const
{
    // The peak is raised before a block is counted; a read that sees the block in its slot but
    // misses the raised peak still answers at least the total it saw.
    const int64_t peak = m_Peak.load(std::memory_order_relaxed);
    const int64_t allocated = SumLessKept(Field::kAllocated);
    return static_cast<size_t>(peak > allocated ? peak : allocated);
}

size_t AllocationStatistics::GetOverheadBytes() const
{
    return static_cast<size_t>(Sum(Field::kOverhead));
}

int AllocationStatistics::GetNumberOfAllocations() const
{
    return static_cast<int>(Sum(Field::kCount));
}
