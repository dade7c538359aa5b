#pragma once
// Structural changes of the transform tree (slots moved, children changed, new parent, destroyed, transform component
// replaced, hierarchy torn down) reach the systems that cache per-transform data at once, through callbacks: at most 31
// systems, each with a callback and the change kinds it wants; each slot carries the systems that follow it
// (hierarchyInterestBits). The tree code calls one of three dispatch forms right after the change; each interested
// system is called once with all its affected transforms.
//
// One instance (GetTransformHierarchyChangeDispatch), created with the change dispatch at order -2. Threads: main
// thread; callbacks run synchronously inside the tree operation.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/BaseClasses/Transform/TransformAccess.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Object;
struct TypeRecord;
struct TransformHierarchy;

// Bit values; a dispatch passes one or several.
namespace TransformHierarchyChangeKind
{
constexpr uint32_t kHierarchySlotMoved = 1;
constexpr uint32_t kHierarchyChildrenChanged = 2;
constexpr uint32_t kHierarchyParentChanged = 4;
constexpr uint32_t kHierarchyDestroyed = 8;
constexpr uint32_t kHierarchyTransformReplaced = 16;
constexpr uint32_t kHierarchyCleared = 32;
} // namespace TransformHierarchyChangeKind

// -1 while not registered.
using TransformHierarchySystemHandle = int32_t;

class TransformHierarchyChangeDispatch
{
public:
    static constexpr int kMaxSystems = 31;
    // The array is valid only during the call.
    using Callback = void (*)(const TransformAccess* transforms, size_t count);

    explicit TransformHierarchyChangeDispatch(MemLabelId label);

    // The first free record, or -1 (logged) when all 31 are taken. A system registered with kinds 0
    // leaves its record looking free.
    TransformHierarchySystemHandle RegisterSystem(const char* name, uint32_t kinds, Callback callback);
    TransformHierarchySystemHandle RegisterSystemForClass(const char* name, const TypeRecord* type, uint32_t kinds,
                                                          Callback callback);
    void UnregisterSystem(TransformHierarchySystemHandle& handle);

    uint32_t GetRegisteredSystems() const { return m_RegisteredSystems; }
    uint32_t GetTypeBoundSystems() const { return m_TypeBoundSystems; }
    const char* GetSystemName(TransformHierarchySystemHandle system) const;

    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot, TransformHierarchySystemHandle system,
                             bool interested);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot,
                            TransformHierarchySystemHandle system) const;
    void AddClassInterest(TransformHierarchy& hierarchy, uint32_t slot, const Object& object);
    void RecomputeClassInterest(TransformHierarchy& hierarchy, uint32_t slot);
    void RecomputeClassInterest(TransformHierarchy& hierarchy, uint32_t slot, const Object& removed);

    // The one slot.
    void DispatchSelf(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds);
    // The slot and its ancestors, nearest first; a slot of -1 gives no calls.
    void DispatchSelfAndAncestors(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds);
    // The slot's subtree in depth-first order.
    void DispatchSubtree(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds);

private:
    struct SystemRecord
    {
        uint32_t interestKinds = 0; // 0 marks a free record
        Callback callback = nullptr;
        core::string name;
    };
    uint32_t GetClassInterest(uint32_t typeIndex) const
    {
        return typeIndex < m_InterestByClass.size() ? m_InterestByClass[typeIndex] : 0;
    }
    // Calls each matching system once with the entries of `slots` that follow it.
    void DispatchSlots(TransformHierarchy& hierarchy, const int32_t* slots, size_t count, uint32_t kinds);
    // Whether a slot of the hierarchy may follow a system that wants one of the kinds: when none can,
    // a dispatch calls nobody and needs no walk over the slots.
    bool MayReachAnySystem(const TransformHierarchy& hierarchy, uint32_t kinds) const;

    uint32_t m_RegisteredSystems = 0;
    SystemRecord m_Systems[kMaxSystems];
    uint32_t m_TypeBoundSystems = 0;
    dynamic_array<uint32_t> m_InterestByClass; // by runtime type index
};

// Null outside the registry's start-up and clean-up passes. Main thread.
TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch();
void CreateTransformHierarchyChangeDispatch();
void DestroyTransformHierarchyChangeDispatch();

// Appends each hierarchy's non-empty job fence (not repeating the one written just before) and clears
// every hierarchy's fence; returns the number written. `out` holds at least `count` entries.
size_t CollectHierarchyFences(TransformHierarchy* const* hierarchies, size_t count, JobFence* out);

struct TransformRange
{
    size_t start = 0;
    size_t count = 0;
    size_t rangesTotal = 0;
};
// Splits entries (adjacent per hierarchy) into about `wanted` ranges without splitting a hierarchy;
// leading null entries are skipped. `out` holds at least `wanted` + 1 entries. Returns the count.
size_t SplitTransformRangesByHierarchy(TransformHierarchy* const* hierarchies, size_t count, size_t wanted,
                                       TransformRange* out);
