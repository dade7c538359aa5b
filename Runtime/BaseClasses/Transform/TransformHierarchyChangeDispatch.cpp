/*
 * Keeps a table of systems and calls them back, before the dispatch returns, when transform slots
 * they follow change. Interest is one bit per system, stored on each slot and set either directly
 * or from a table indexed by runtime type. A dispatch gathers one slot, an ancestor chain or a
 * subtree, and DispatchSlots hands each system that wants one of the change kinds the gathered
 * slots carrying its bit. Registration must precede interest, because a system's bit is its record
 * index. The two free functions at the end work on arrays of hierarchies instead: one drains their
 * job fences, the other divides them into ranges.
 */
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"

namespace TransformHierarchyChangeDispatchCpp
{
TransformHierarchyChangeDispatch* s_Dispatch = nullptr;

// Entries of one dispatch up to this many bytes stay on the stack.
constexpr size_t kStackBytes = 2000;
constexpr size_t kStackEntries = kStackBytes / sizeof(TransformAccess);
// The slots of a subtree or an ancestor chain up to this many stay on the stack.
constexpr size_t kStackSlots = 64;

// System 3 gives 8. Callers pass 0 to 30, so the shift stays inside the 32-bit masks.
uint32_t Bit(int32_t system)
{
    return uint32_t{1} << system;
}
} // namespace TransformHierarchyChangeDispatchCpp

TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch()
{
    return TransformHierarchyChangeDispatchCpp::s_Dispatch;
}

// A second call while the instance exists does nothing, so registered systems survive it.
void CreateTransformHierarchyChangeDispatch()
{
    if (TransformHierarchyChangeDispatchCpp::s_Dispatch == nullptr)
        TransformHierarchyChangeDispatchCpp::s_Dispatch =
            QUARN_NEW_ARGS(TransformHierarchyChangeDispatch, kMemDefault, kMemDefault);
}

void DestroyTransformHierarchyChangeDispatch()
{
    QUARN_DELETE(TransformHierarchyChangeDispatchCpp::s_Dispatch, kMemDefault);
    // Nulling the pointer makes the getter return null again and lets a later create build a new
    // instance.
    TransformHierarchyChangeDispatchCpp::s_Dispatch = nullptr;
}

TransformHierarchyChangeDispatch::TransformHierarchyChangeDispatch(MemLabelId label) : m_InterestByClass(label) {}

// Takes the lowest record whose kinds are 0. The index serves as handle, as bit position and as
// place in the calling order, so a system that reuses a freed low record is called before those
// above it.
TransformHierarchySystemHandle TransformHierarchyChangeDispatch::RegisterSystem(const char* name, uint32_t kinds,
                                                                                Callback callback)
{
    int32_t system = 0;
    while (system < kMaxSystems && m_Systems[system].interestKinds != 0)
        ++system;
    QUARN_FAIL_RETURN_IF(system == kMaxSystems, -1, "TransformHierarchyChangeDispatch only supports up to 31 systems");
    SystemRecord& record = m_Systems[system];
    record.interestKinds = kinds;
    record.callback = callback;
    record.name = name != nullptr ? name : "";
    m_RegisteredSystems |= TransformHierarchyChangeDispatchCpp::Bit(system);
    return system;
}

// Only the class table changes here. Slots already in use gain the bit when AddClassInterest or
// RecomputeClassInterest next runs for them.
TransformHierarchySystemHandle TransformHierarchyChangeDispatch::RegisterSystemForClass(const char* name,
                                                                                        const TypeRecord* type,
                                                                                        uint32_t kinds,
                                                                                        Callback callback)
{
    const TransformHierarchySystemHandle system = RegisterSystem(name, kinds, callback);
    // With no usable type the system stays registered, but its bit reaches slots only through
    // SetSystemInterested.
    if (system < 0 || type == nullptr || type->typeIndex == kUndefinedTypeIndex)
        return system;
    const uint32_t bit = TransformHierarchyChangeDispatchCpp::Bit(system);
    m_TypeBoundSystems |= bit;
    // The marked type indices are one contiguous run: typeIndex 40 with typeSpan 3 marks 40, 41
    // and 42, and the table grows to at least 43 entries. Entries added by the growth start at 0,
    // meaning no interest.
    const size_t end = static_cast<size_t>(type->typeIndex) + type->typeSpan;
    if (m_InterestByClass.size() < end)
        m_InterestByClass.resize_initialized(end, 0);
    for (size_t index = type->typeIndex; index < end; ++index)
        m_InterestByClass[index] |= bit;
    return system;
}

void TransformHierarchyChangeDispatch::UnregisterSystem(TransformHierarchySystemHandle& handle)
{
    if (handle < 0 || handle >= kMaxSystems)
    {
        // The handle is reset on this path as well, so unregistering twice through the same
        // variable is harmless.
        handle = -1;
        return;
    }
    const uint32_t bit = TransformHierarchyChangeDispatchCpp::Bit(handle);
    m_RegisteredSystems &= ~bit;
    SystemRecord& record = m_Systems[handle];
    record.interestKinds = 0;
    record.callback = nullptr;
    record.name.clear();
    // The class table is scanned only for systems registered with a type. Were the bit left there,
    // a later system given the same index would inherit this one's classes.
    if (m_TypeBoundSystems & bit)
    {
        for (uint32_t& mask : m_InterestByClass)
            mask &= ~bit;
        m_TypeBoundSystems &= ~bit;
    }
    handle = -1;
}

const char* TransformHierarchyChangeDispatch::GetSystemName(TransformHierarchySystemHandle system) const
{
    return system >= 0 && system < kMaxSystems ? m_Systems[system].name.c_str() : "";
}

// Clearing touches the slot's own bits only. The hierarchy's union keeps the bit, since other
// slots may still carry it.
void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot,
                                                           TransformHierarchySystemHandle system, bool interested)
{
    if (system < 0 || system >= kMaxSystems)
        return;
    if (interested)
        AddHierarchyInterest(hierarchy, static_cast<int32_t>(slot), TransformHierarchyChangeDispatchCpp::Bit(system));
    else
        hierarchy.hierarchyInterestBits[slot] &= ~TransformHierarchyChangeDispatchCpp::Bit(system);
}

bool TransformHierarchyChangeDispatch::IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot,
                                                          TransformHierarchySystemHandle system) const
{
    return system >= 0 && system < kMaxSystems &&
           (hierarchy.hierarchyInterestBits[slot] & TransformHierarchyChangeDispatchCpp::Bit(system)) != 0;
}

void TransformHierarchyChangeDispatch::AddClassInterest(TransformHierarchy& hierarchy, uint32_t slot,
                                                        const Object& object)
{
    AddHierarchyInterest(hierarchy, static_cast<int32_t>(slot), GetClassInterest(object.GetRuntimeTypeIndex()));
}

// Rebuilds the class-derived bits and keeps the others. With slot bits 0111 and type-bound systems
// 0110, 0001 is kept; if the classes now present give 0010, the slot ends with 0011. A type-bound
// system's bit set by SetSystemInterested is therefore lost unless a present class also gives it.
void TransformHierarchyChangeDispatch::RecomputeClassInterest(TransformHierarchy& hierarchy, uint32_t slot)
{
    uint32_t interest = hierarchy.hierarchyInterestBits[slot] & ~m_TypeBoundSystems;
    if (Transform* transform = hierarchy.slotTransform[slot])
    {
        interest |= GetClassInterest(transform->GetRuntimeTypeIndex());
        if (GameObject* gameObject = transform->GetGameObjectPtr())
        {
            const TypeRecord* transformType = Transform::GetTypeStatic();
            for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            {
                const uint32_t typeIndex = static_cast<uint32_t>(gameObject->GetComponentTypeIndexAtIndex(i));
                // The transform's own class was counted above from slotTransform, so transform
                // types in the component list add nothing here.
                if (!TypeRecord::IsTypeIndexDerivedFrom(typeIndex, transformType))
                    interest |= GetClassInterest(typeIndex);
            }
        }
    }
    SetHierarchyInterest(hierarchy, static_cast<int32_t>(slot), interest);
}

// Skips the rebuild when no type-bound system follows the removed object's class. The object must
// already be out of the game object's component list, or the rebuild counts its class again.
void TransformHierarchyChangeDispatch::RecomputeClassInterest(TransformHierarchy& hierarchy, uint32_t slot,
                                                              const Object& removed)
{
    if (GetClassInterest(removed.GetRuntimeTypeIndex()) != 0)
        RecomputeClassInterest(hierarchy, slot);
}

void TransformHierarchyChangeDispatch::DispatchSlots(TransformHierarchy& hierarchy, const int32_t* slots, size_t count,
                                                     uint32_t kinds)
{
    using namespace TransformHierarchyChangeDispatchCpp;
    if (m_RegisteredSystems == 0 || count == 0)
        return;
    // The systems any of the slots follows; most changes concern none, and a system no slot follows
    // needs no pass over the slots. Read again after each callback, which may change what slots follow.
    auto followed = [&hierarchy, slots, count]
    {
        uint32_t bits = 0;
        for (size_t i = 0; i < count; ++i)
            bits |= hierarchy.hierarchyInterestBits[slots[i]];
        return bits;
    };
    uint32_t present = followed();
    if (present == 0)
        return;
    TransformAccess stackEntries[kStackEntries];
    dynamic_array<TransformAccess> heapEntries(kMemTempAlloc);
    TransformAccess* entries = stackEntries;
    if (count > kStackEntries)
    {
        heapEntries.resize_uninitialized(count);
        entries = heapEntries.data();
    }
    for (int32_t system = 0; system < kMaxSystems; ++system)
    {
        const SystemRecord& record = m_Systems[system];
        // One shared bit is enough: a dispatch with kinds 6 reaches a system that wants 4. The
        // callback receives the entries but not the kinds.
        if ((record.interestKinds & kinds) == 0 || record.callback == nullptr)
            continue;
        const uint32_t bit = Bit(system);
        if ((present & bit) == 0)
            continue;
        // The entries are refilled for each system, as each may follow different slots; their
        // order is that of the slots passed in.
        size_t filled = 0;
        for (size_t i = 0; i < count; ++i)
        {
            if (hierarchy.hierarchyInterestBits[slots[i]] & bit)
                entries[filled++] = TransformAccess{&hierarchy, static_cast<uint32_t>(slots[i])};
        }
        if (filled > 0)
        {
            record.callback(entries, filled);
            present = followed();
        }
    }
}

// May answer true when no slot follows any longer, because the union never loses bits; false is
// certain. The true case costs only a walk, since DispatchSlots tests the slots themselves.
bool TransformHierarchyChangeDispatch::MayReachAnySystem(const TransformHierarchy& hierarchy, uint32_t kinds) const
{
    uint32_t wanting = 0;
    for (int32_t system = 0; system < kMaxSystems; ++system)
    {
        if ((m_Systems[system].interestKinds & kinds) != 0 && m_Systems[system].callback != nullptr)
            wanting |= TransformHierarchyChangeDispatchCpp::Bit(system);
    }
    return (hierarchy.anyHierarchyInterest & wanting) != 0;
}

namespace TransformHierarchyChangeDispatchCpp
{
// The slots of one dispatch: on the stack up to kStackSlots, in temporary memory beyond.
class SlotList
{
public:
    void Add(int32_t slot)
    {
        if (m_Count < kStackSlots)
            m_Stack[m_Count] = slot;
        else
        {
            // The 65th slot moves the first 64 to the heap, so the list stays contiguous. From
            // then on the count exceeds kStackSlots and Data returns the heap copy.
            if (m_Count == kStackSlots)
                m_Heap.assign(m_Stack, m_Stack + kStackSlots);
            m_Heap.push_back(slot);
        }
        ++m_Count;
    }
    const int32_t* Data() const { return m_Count <= kStackSlots ? m_Stack : m_Heap.data(); }
    size_t Count() const { return m_Count; }

private:
    int32_t m_Stack[kStackSlots] = {};
    dynamic_array<int32_t> m_Heap{kMemTempAlloc};
    size_t m_Count = 0;
};
} // namespace TransformHierarchyChangeDispatchCpp

void TransformHierarchyChangeDispatch::DispatchSelf(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds)
{
    // The address of the parameter suffices as a one-entry array, since the callbacks finish
    // before this returns.
    if (slot >= 0)
        DispatchSlots(hierarchy, &slot, 1, kinds);
}

void TransformHierarchyChangeDispatch::DispatchSelfAndAncestors(TransformHierarchy& hierarchy, int32_t slot,
                                                                uint32_t kinds)
{
    // Every re-parenting dispatches for both fathers: walking up a deep tree each time would make
    // building it quadratic, so the walk is made only when some slot may be reached.
    if (slot < 0 || m_RegisteredSystems == 0 || !MayReachAnySystem(hierarchy, kinds))
        return;
    TransformHierarchyChangeDispatchCpp::SlotList chain;
    for (int32_t s = slot; s >= 0; s = hierarchy.parentSlot[s])
        chain.Add(s);
    DispatchSlots(hierarchy, chain.Data(), chain.Count(), kinds);
}

void TransformHierarchyChangeDispatch::DispatchSubtree(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds)
{
    if (slot < 0 || m_RegisteredSystems == 0 || !MayReachAnySystem(hierarchy, kinds))
        return;
    TransformHierarchyChangeDispatchCpp::SlotList slots;
    // A top slot of depth 2 followed by chain depths 3, 4, 3, 2 yields four slots: the last entry
    // is no deeper than the top and ends the walk. All slots are gathered before the first
    // callback, so relinking in a callback cannot disturb the walk.
    const int32_t topDepth = hierarchy.depth[slot];
    for (int32_t s = slot; s >= 0; s = NextInSubtree(hierarchy, s, topDepth))
        slots.Add(s);
    DispatchSlots(hierarchy, slots.Data(), slots.Count(), kinds);
}

size_t CollectHierarchyFences(TransformHierarchy* const* hierarchies, size_t count, JobFence* out)
{
    size_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        TransformHierarchy* hierarchy = hierarchies[i];
        if (hierarchy == nullptr)
            continue;
        // Only the fence written last is compared, so fences A, A, B, A come out as A, B, A. The
        // copy must precede the clear below.
        if (hierarchy->jobFence.HasJob() && (written == 0 || !(out[written - 1] == hierarchy->jobFence)))
            out[written++] = hierarchy->jobFence;
        hierarchy->jobFence.Clear();
    }
    return written;
}

size_t SplitTransformRangesByHierarchy(TransformHierarchy* const* hierarchies, size_t count, size_t wanted,
                                       TransformRange* out)
{
    size_t first = 0;
    while (first < count && hierarchies[first] == nullptr)
        ++first;
    if (first >= count || wanted == 0)
        return 0;
    // Rounded up, so at most `wanted` ranges result: 10 entries in 3 ranges gives 4 each, split 4,
    // 4 and 2. If entries 3 to 5 share a hierarchy, the first range grows to 6 entries and the
    // second takes the other 4, leaving two ranges.
    const size_t perRange = (count + wanted - 1) / wanted;
    size_t ranges = 0;
    size_t start = first;
    while (start < count)
    {
        size_t end = start + perRange < count ? start + perRange : count;
        // Never split one hierarchy's entries between two ranges.
        while (end < count && hierarchies[end] == hierarchies[end - 1])
            ++end;
        out[ranges].start = start;
        out[ranges].count = end - start;
        ++ranges;
        start = end;
    }
    // The total is known only now, because extended ranges can leave fewer than `wanted`.
    for (size_t i = 0; i < ranges; ++i)
        out[i].rangesTotal = ranges;
    return ranges;
}
