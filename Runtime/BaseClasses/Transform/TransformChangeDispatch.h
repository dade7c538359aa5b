#pragma once
// Tells engine systems which transforms changed since they last asked, without calling anybody at
// the moment of the change. Each registered system owns one bit (0-63); each slot of a
// TransformHierarchy carries the systems that follow it (interestBits) and those with a change not
// collected (changedBits). Setters OR the interested systems into changedBits and queue the
// hierarchy; a system collects its changed transforms in bulk, as jobs over blocks of queued
// hierarchies, and its bits are cleared.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Transform/TransformAccess.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
struct TypeRecord;
struct TransformHierarchy;
class InitCleanupRegistry;

// Interest kinds, as bits of the kinds mask given at registration.
namespace TransformChangeKind
{
constexpr uint32_t kPositionChanged = 1u << 0;
constexpr uint32_t kRotationChanged = 1u << 1;
constexpr uint32_t kScaleChanged = 1u << 2;
constexpr uint32_t kRendererChanged = 1u << 3;
constexpr uint32_t kParentChanged = 1u << 4;
constexpr uint32_t kSiblingOrderChanged = 1u << 5;
constexpr uint32_t kAnimatedChange = 1u << 6;
constexpr uint32_t kSelfOnlyChanged = 1u << 7; // the changed transform itself, never its descendants
constexpr uint32_t kLightChanged = 1u << 8;
constexpr int kKindCount = 9;
} // namespace TransformChangeKind

// -1 while not registered.
using TransformChangeSystemHandle = int32_t;

// One instance for the engine (GetTransformChangeDispatch), created by the init/clean-up registry at
// order -2. Threads: everything on the main thread except the collection jobs, which touch only the
// hierarchies of their block; output callbacks run on job workers and must be thread-safe.
class TransformChangeDispatch
{
public:
    static constexpr int kMaxSystems = 64;
    // Called on job workers, possibly concurrently for different blocks.
    using CollectCallback = void (*)(void* userData, uint32_t block, const TransformAccess* accesses,
                                     const uint64_t* masks, uint32_t count);

    explicit TransformChangeDispatch(MemLabelId label);
    TransformChangeDispatch(const TransformChangeDispatch&) = delete;
    TransformChangeDispatch& operator=(const TransformChangeDispatch&) = delete;

    // The lowest free index, or -1 (logged) when all 64 are taken.
    TransformChangeSystemHandle RegisterSystem(const char* name, uint32_t kinds);
    // Also follows every transform of the class (or a derived one) and every transform whose game
    // object has a component of such a class, once the slot's class interest is recomputed.
    TransformChangeSystemHandle RegisterSystemForClass(const char* name, const TypeRecord* type, uint32_t kinds);
    // Nothing for -1; the handle becomes -1. Bits already set in hierarchies stay.
    void UnregisterSystem(TransformChangeSystemHandle& handle);
    // Changes of these systems never queue a hierarchy and are never collected; the owner clears them.
    void SetSystemNotQueued(TransformChangeSystemHandle system, bool notQueued);

    uint64_t GetSystemsInterestedIn(uint32_t kinds) const;
    uint64_t GetRegisteredSystems() const { return m_RegisteredSystems; }
    uint64_t GetTypeBoundSystems() const { return m_TypeBoundSystems; }
    uint64_t GetNotQueuedSystems() const { return m_NotQueuedSystems; }
    const char* GetSystemName(TransformChangeSystemHandle system) const;
    size_t GetPendingHierarchyCount() const { return m_HierarchiesWithChanges.size(); }

    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot, TransformChangeSystemHandle system,
                             bool interested);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot,
                            TransformChangeSystemHandle system) const;
    void CopyCachedInterest(TransformHierarchy& hierarchy) const;
    void QueueHierarchy(TransformHierarchy& hierarchy);
    void QueueHierarchy(const TransformAccess& access) { QueueHierarchy(*access.hierarchy); }
    // Constant time: the last entry takes the removed one's place.
    void RemoveHierarchy(TransformHierarchy& hierarchy);

    // A component of the object's class was added to the transform's game object.
    void AddClassInterest(TransformHierarchy& hierarchy, uint32_t slot, const Object& object);
    // From the transform's own class and every component of its game object (components deriving
    // from Transform skipped); bits outside the type-bound systems are kept.
    void RecomputeClassInterest(TransformHierarchy& hierarchy, uint32_t slot);
    // The same, only when the removed object's class has type-bound systems.
    void RecomputeClassInterest(TransformHierarchy& hierarchy, uint32_t slot, const Object& removed);

    // Sum of the sizes of the queued hierarchies with a pending change for the systems.
    size_t CountChangedUpperBound(uint64_t systems);
    // The transforms with a pending change for the system, their bit cleared; returns the count.
    size_t GetAndClearChangedTransforms(TransformChangeSystemHandle system, dynamic_array<TransformAccess>& out);
    size_t GetAndClearChangedTransformsAndMasks(uint64_t systems, dynamic_array<TransformAccess>& out,
                                                dynamic_array<uint64_t>& outMasks);
    bool AnyChangedAndClear(uint64_t systems);
    // A change is queued for one of the systems (what CollectChanges would find any of).
    bool HasPendingChanges(uint64_t systems) const
    {
        return (m_SystemsWithPendingChanges & systems) != 0 && !m_HierarchiesWithChanges.empty();
    }
    // Behind the three above: one job per block of queued hierarchies; within a block the output
    // keeps hierarchy order and depth-first slot order.
    void CollectChanges(uint64_t systems, CollectCallback callback, void* userData);

private:
    uint64_t GetClassInterest(uint32_t typeIndex) const
    {
        return typeIndex < m_InterestByClass.size() ? m_InterestByClass[typeIndex] : 0;
    }
    void RefreshCachedInterest(TransformHierarchy& hierarchy) const;

    uint64_t m_SystemsWithPendingChanges = 0;
    dynamic_array<TransformHierarchy*> m_HierarchiesWithChanges;
    uint64_t m_InterestByKind[TransformChangeKind::kKindCount] = {};
    uint64_t m_RegisteredSystems = 0;
    core::string m_SystemNames[kMaxSystems];
    uint64_t m_TypeBoundSystems = 0;
    // By runtime type index: type indices are small and dense, so a flat table serves as the map.
    dynamic_array<uint64_t> m_InterestByClass;
    uint64_t m_NotQueuedSystems = 0;
};

// Null before the registry's start-up pass and after its clean-up. Main thread.
TransformChangeDispatch* GetTransformChangeDispatch();
// Enters the creation (order -2) and clean-up of both transform dispatchers into the registry.
void RegisterTransformDispatchStatics(InitCleanupRegistry& registry);
