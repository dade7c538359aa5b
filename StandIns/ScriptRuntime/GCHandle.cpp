#include "StandIns/ScriptRuntime/GCHandle.h"

#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"

#include <mutex>

namespace ScriptRuntime
{
namespace GCHandleCpp
{
// Handle number: bits 0..23 slot index + 1, bits 24..30 generation; bit 31 stays clear (positive).
constexpr uint32_t kIndexBits = 24;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = 0x7F;
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

enum class SlotKind : uint8_t
{
    Free,
    Strong,
    Weak,
};

struct Slot
{
    System::Object* target;
    uint32_t nextFree;     // free list
    uint32_t nextWeak;     // next weak slot of the same target
    uint32_t previousWeak; // previous weak slot of the same target (kNoSlot at the head)
    uint8_t generation;
    SlotKind kind;
};

struct HandleTable
{
    std::mutex mutex;
    RuntimeVector<Slot> slots;
    uint32_t firstFree = kNoSlot;
    int32_t liveCount = 0;
    RuntimeHashMap<System::Object*, uint32_t> firstWeakOf; // target -> head of its weak chain
};

HandleTable& GetTable()
{
    static HandleTable* const s_Table =
        new (AllocateWithLabel(sizeof(HandleTable), kRuntimeLabel, alignof(HandleTable), __FILE__, __LINE__))
            HandleTable();
    return *s_Table;
}

GCHandleNumber MakeNumber(uint32_t index, uint8_t generation)
{
    return ((index + 1) & kIndexMask) | (static_cast<uint32_t>(generation & kGenerationMask) << kIndexBits);
}

// The slot of a live handle number; null for 0, stale or unknown numbers. Table mutex held.
Slot* Lookup(HandleTable& table, GCHandleNumber handle, uint32_t* indexOut)
{
    uint32_t indexPlusOne = handle & kIndexMask;
    if (indexPlusOne == 0 || indexPlusOne > table.slots.size())
        return nullptr;
    Slot& slot = table.slots[indexPlusOne - 1];
    if (slot.kind == SlotKind::Free || slot.generation != ((handle >> kIndexBits) & kGenerationMask))
        return nullptr;
    if (indexOut)
        *indexOut = indexPlusOne - 1;
    return &slot;
}

GCHandleNumber NewHandle(System::Object* target, SlotKind kind)
{
    if (target == nullptr)
        return 0;
    HandleTable& table = GetTable();
    if (kind == SlotKind::Strong)
        AddReference(target);
    std::lock_guard<std::mutex> lock(table.mutex);
    uint32_t index;
    if (table.firstFree != kNoSlot)
    {
        index = table.firstFree;
        table.firstFree = table.slots[index].nextFree;
    }
    else
    {
        index = static_cast<uint32_t>(table.slots.size());
        if (index >= kIndexMask)
        {
            if (kind == SlotKind::Strong)
                DeferRelease(target);
            return 0; // 16 million live handles: the table is full
        }
        table.slots.push_back(Slot{nullptr, kNoSlot, kNoSlot, kNoSlot, 0, SlotKind::Free});
    }
    Slot& slot = table.slots[index];
    slot.target = target;
    slot.kind = kind;
    slot.nextWeak = kNoSlot;
    slot.previousWeak = kNoSlot;
    if (kind == SlotKind::Weak)
    {
        PrefixOf(target)->flags.fetch_or(kObjectHasWeakHandles, std::memory_order_acq_rel);
        auto [it, inserted] = table.firstWeakOf.try_emplace(target, index);
        if (!inserted)
        {
            slot.nextWeak = it->second;
            table.slots[it->second].previousWeak = index;
            it->second = index;
        }
    }
    ++table.liveCount;
    return MakeNumber(index, slot.generation);
}

void UnlinkWeak(HandleTable& table, uint32_t index)
{
    Slot& slot = table.slots[index];
    if (slot.target == nullptr)
        return; // the target is gone; the chain was dropped with it
    if (slot.previousWeak != kNoSlot)
        table.slots[slot.previousWeak].nextWeak = slot.nextWeak;
    else if (slot.nextWeak != kNoSlot)
        table.firstWeakOf[slot.target] = slot.nextWeak;
    else
        table.firstWeakOf.erase(slot.target);
    if (slot.nextWeak != kNoSlot)
        table.slots[slot.nextWeak].previousWeak = slot.previousWeak;
}
} // namespace GCHandleCpp

GCHandleNumber NewStrongHandle(System::Object* target)
{
    return GCHandleCpp::NewHandle(target, GCHandleCpp::SlotKind::Strong);
}

GCHandleNumber NewWeakHandle(System::Object* target)
{
    return GCHandleCpp::NewHandle(target, GCHandleCpp::SlotKind::Weak);
}

System::Object* GetHandleTarget(GCHandleNumber handle)
{
    using namespace GCHandleCpp;
    HandleTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    Slot* slot = Lookup(table, handle, nullptr);
    if (slot == nullptr || slot->target == nullptr)
        return nullptr;
    if (slot->kind == SlotKind::Strong)
        return slot->target;
    System::Object* target = slot->target;
    // A biased target read on its owner thread cannot be dying: only that thread's own drain (which
    // unbiases it first) or the collector (likewise) ends a biased object.
    const uint32_t flags = PrefixOf(target)->flags.load(std::memory_order_acquire);
    if ((flags & kObjectOwnerBiased) && Detail::t_IsBiasOwner)
        return KeepUntilSafePoint(target);
    if (flags & (kObjectOwnerBiased | kObjectUnbiasing))
        Detail::Unbias(target); // the memory stays: its destruction clears this handle under the mutex held here
    // A weak target may be dying on another thread: take a count only while it still has one, and keep
    // it until this thread's next safe point.
    std::atomic<int32_t>& count = PrefixOf(target)->refCount;
    int32_t current = count.load(std::memory_order_relaxed);
    while (current > 0)
    {
        if (count.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
        {
            DeferRelease(target);
            return target;
        }
    }
    return nullptr;
}

bool IsWeakHandle(GCHandleNumber handle)
{
    using namespace GCHandleCpp;
    HandleTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    Slot* slot = Lookup(table, handle, nullptr);
    return slot != nullptr && slot->kind == SlotKind::Weak;
}

void FreeHandle(GCHandleNumber handle)
{
    using namespace GCHandleCpp;
    HandleTable& table = GetTable();
    System::Object* release = nullptr;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        uint32_t index = 0;
        Slot* slot = Lookup(table, handle, &index);
        if (slot == nullptr)
            return;
        if (slot->kind == SlotKind::Strong)
            release = slot->target;
        else
            UnlinkWeak(table, index);
        slot->target = nullptr;
        slot->kind = SlotKind::Free;
        slot->generation = static_cast<uint8_t>((slot->generation + 1) & kGenerationMask);
        slot->nextFree = table.firstFree;
        table.firstFree = index;
        --table.liveCount;
    }
    if (release != nullptr)
        ReleaseReference(release);
}

int32_t GetHandleCount()
{
    GCHandleCpp::HandleTable& table = GCHandleCpp::GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.liveCount;
}

namespace Detail
{
void ClearWeakHandlesOf(System::Object* object)
{
    using namespace GCHandleCpp;
    HandleTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.firstWeakOf.find(object);
    if (it == table.firstWeakOf.end())
        return;
    for (uint32_t index = it->second; index != kNoSlot;)
    {
        Slot& slot = table.slots[index];
        slot.target = nullptr; // the handle stays allocated and reads null
        index = slot.nextWeak;
        slot.nextWeak = kNoSlot;
        slot.previousWeak = kNoSlot;
    }
    table.firstWeakOf.erase(it);
}
} // namespace Detail
} // namespace ScriptRuntime
