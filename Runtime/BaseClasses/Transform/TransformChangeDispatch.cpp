/*
 * Keeps a list of hierarchies that hold uncollected transform changes and hands those changes to
 * the systems that ask. Registration fills tables of interested systems by change kind and by
 * class, which are then copied into hierarchies and their slots. QueueHierarchy lists a changed
 * hierarchy once; CollectChanges splits the list into blocks, scans each in a job, passes hits to
 * a callback in batches and compacts the list to the hierarchies still waiting for another system.
 * Outside a collection, a listed hierarchy's pendingListIndex must match its place in the list.
 */
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <atomic>
#include <cstring>

namespace TransformChangeDispatchCpp
{
TransformChangeDispatch* s_Dispatch = nullptr;

// A callback gets at most this many transforms at once: a block with 70 hits gives batches of 32,
// 32 and 6.
constexpr uint32_t kBatchSize = 32;
// The dispatch's creation precedes the order-0 registrations that register systems with it.
constexpr int32_t kDispatchInitOrder = -2;

// Valid for 0 to 63 only, so the handle has to be checked first. The 64-bit one matters: shifting
// a plain int by 32 or more is undefined.
uint64_t Bit(int32_t system)
{
    return uint64_t{1} << system;
}

// One job-temporary record per collection: the shared inputs and each block's range and result.
struct CollectJobData
{
    uint64_t systems;
    // Systems whose bits neither make a hierarchy worth scanning nor keep it in the list.
    uint64_t notQueued;
    TransformHierarchy** list;
    BlockRange blocks[kMaxBlockRanges];
    uint32_t keptCount[kMaxBlockRanges];
    TransformChangeDispatch::CollectCallback callback;
    void* userData;
    // A job takes a single pointer, so each gets its own argument leading back to the shared
    // record. Being part of the record, the arguments last until the jobs are done.
    struct BlockArgument
    {
        CollectJobData* data;
        uint32_t block;
    } arguments[kMaxBlockRanges];
};

// Reports the block's slots that have a change for the asked systems and compacts the block in
// place, so that hierarchies other systems still wait for stand at its front. It writes only to
// its own range of the list and its own keptCount, which lets blocks run side by side without
// locks.
void CollectBlockJob(void* userData)
{
    const CollectJobData::BlockArgument& argument = *static_cast<CollectJobData::BlockArgument*>(userData);
    CollectJobData& data = *argument.data;
    const BlockRange& range = data.blocks[argument.block];
    TransformAccess accesses[kBatchSize];
    uint64_t masks[kBatchSize];
    uint32_t batched = 0;
    uint32_t kept = 0;
    for (size_t i = 0; i < range.m_RangeSize; ++i)
    {
        TransformHierarchy* hierarchy = data.list[range.m_StartIndex + i];
        uint64_t pending = hierarchy->anyChanged & ~data.notQueued;
        if ((pending & data.systems) != 0)
        {
            // Slot 0 must head the chain of used slots, since the walk starts there and follows
            // the links to the -1 at the end.
            for (int32_t slot = 0; slot >= 0; slot = hierarchy->nextSlot[slot])
            {
                const uint64_t hit = hierarchy->changedBits[slot] & data.systems;
                if (hit == 0)
                    continue;
                // With systems 0b0110 and changed bits 0b0011, the reported mask is 0b0010 and
                // 0b0001 stays for its own system.
                hierarchy->changedBits[slot] &= ~data.systems;
                accesses[batched] = TransformAccess{hierarchy, static_cast<uint32_t>(slot)};
                masks[batched] = hit;
                if (++batched == kBatchSize)
                {
                    data.callback(data.userData, argument.block, accesses, masks, batched);
                    batched = 0;
                }
            }
            // The walk has visited the whole chain, so the summary can drop these bits too. Left
            // set, they would cause another walk for nothing.
            hierarchy->anyChanged &= ~data.systems;
            pending &= ~data.systems;
        }
        if (pending != 0)
        {
            // kept never exceeds i, so this overwrites only entries already read. The -2 set below
            // differs from -1 and so still marks the hierarchy as queued.
            data.list[range.m_StartIndex + kept] = hierarchy;
            hierarchy->pendingListIndex = -2; // renumbered on the main thread
            ++kept;
        }
        else
        {
            hierarchy->pendingListIndex = -1;
        }
    }
    // Without this last, partly filled batch, up to 31 hits whose bits are already cleared would
    // be lost.
    if (batched > 0)
        data.callback(data.userData, argument.block, accesses, masks, batched);
    data.keptCount[argument.block] = kept;
}

// Reserves room with one atomic add per batch and copies the batch there.
struct GatherOutput
{
    // Both arrays need room for the upper bound beforehand, as the callback neither checks nor
    // grows them.
    TransformAccess* accesses;
    uint64_t* masks;
    std::atomic<size_t> count{0};
};

void GatherCallback(void* userData, uint32_t, const TransformAccess* accesses, const uint64_t* masks, uint32_t count)
{
    GatherOutput& output = *static_cast<GatherOutput*>(userData);
    // Batches get separate ranges: at a count of 40, a batch of 32 takes places 40 to 71. Relaxed
    // order is enough because the add only hands out places; the contents are read after the jobs
    // are synced. The order of blocks in the output depends on timing.
    const size_t at = output.count.fetch_add(count, std::memory_order_relaxed);
    std::memcpy(output.accesses + at, accesses, count * sizeof(TransformAccess));
    if (output.masks != nullptr)
        std::memcpy(output.masks + at, masks, count * sizeof(uint64_t));
}

// Adds one for each batch, not each transform, which is enough to tell none from some.
void CountCallback(void* userData, uint32_t, const TransformAccess*, const uint64_t*, uint32_t)
{
    static_cast<std::atomic<size_t>*>(userData)->fetch_add(1, std::memory_order_relaxed);
}

void CreateDispatchers(void*)
{
    s_Dispatch = QUARN_NEW_ARGS(TransformChangeDispatch, kMemDefault, kMemDefault);
    CreateTransformHierarchyChangeDispatch();
}

void DestroyDispatchers(void*)
{
    DestroyTransformHierarchyChangeDispatch();
    QUARN_DELETE(s_Dispatch, kMemDefault);
    s_Dispatch = nullptr;
}

InitCleanupNode s_DispatchNode;
} // namespace TransformChangeDispatchCpp

TransformChangeDispatch* GetTransformChangeDispatch()
{
    return TransformChangeDispatchCpp::s_Dispatch;
}

// Calling this again with the same registry changes nothing, because the node is entered only if
// it is not there yet.
void RegisterTransformDispatchStatics(InitCleanupRegistry& registry)
{
    using namespace TransformChangeDispatchCpp;
    if (!registry.Contains(s_DispatchNode))
        registry.AddNode(s_DispatchNode, &CreateDispatchers, &DestroyDispatchers, kDispatchInitOrder, nullptr);
}

TransformChangeDispatch::TransformChangeDispatch(MemLabelId label)
    : m_HierarchiesWithChanges(label), m_InterestByClass(label)
{
    for (int i = 0; i < kMaxSystems; ++i)
        m_SystemNames[i] = core::string(Format("(unknown %d)", i).c_str(), label);
}

// Takes the lowest clear bit, so a number freed by UnregisterSystem is handed out again: with 0, 1
// and 3 taken, the next system gets 2. On failure it returns before any table changes.
TransformChangeSystemHandle TransformChangeDispatch::RegisterSystem(const char* name, uint32_t kinds)
{
    using TransformChangeDispatchCpp::Bit;
    int32_t system = 0;
    while (system < kMaxSystems && (m_RegisteredSystems & Bit(system)) != 0)
        ++system;
    QUARN_FAIL_RETURN_IF(system == kMaxSystems, -1,
                         Format("Only up to %d systems are supported in TransformChangeDispatch", kMaxSystems).c_str());
    m_SystemNames[system] = name != nullptr ? name : "";
    m_RegisteredSystems |= Bit(system);
    for (int kind = 0; kind < TransformChangeKind::kKindCount; ++kind)
    {
        if (kinds & (1u << kind))
            m_InterestByKind[kind] |= Bit(system);
    }
    return system;
}

TransformChangeSystemHandle TransformChangeDispatch::RegisterSystemForClass(const char* name, const TypeRecord* type,
                                                                            uint32_t kinds)
{
    const TransformChangeSystemHandle system = RegisterSystem(name, kinds);
    // Without a usable type the system stays registered for its change kinds alone and does not
    // become type-bound.
    if (system < 0 || type == nullptr || type->typeIndex == kUndefinedTypeIndex)
        return system;
    m_TypeBoundSystems |= TransformChangeDispatchCpp::Bit(system);
    // A class and its descendants occupy one contiguous index range.
    const size_t end = static_cast<size_t>(type->typeIndex) + type->typeSpan;
    // New entries start at 0, and GetClassInterest reads an index past the end as no interest. A
    // type index of 10 with a span of 3 gives end 13 and marks 10, 11 and 12.
    if (m_InterestByClass.size() < end)
        m_InterestByClass.resize_initialized(end, 0);
    for (size_t index = type->typeIndex; index < end; ++index)
        m_InterestByClass[index] |= TransformChangeDispatchCpp::Bit(system);
    return system;
}

// Takes the system's bit out of the dispatch's own masks. The name stays readable as, for example,
// "(old Foo)" until the number is reused.
void TransformChangeDispatch::UnregisterSystem(TransformChangeSystemHandle& handle)
{
    if (handle < 0 || handle >= kMaxSystems)
    {
        handle = -1;
        return;
    }
    const uint64_t bit = TransformChangeDispatchCpp::Bit(handle);
    m_SystemNames[handle] = core::string(Format("(old %s)", m_SystemNames[handle].c_str()).c_str(),
                                         m_HierarchiesWithChanges.get_memory_label());
    m_RegisteredSystems &= ~bit;
    m_SystemsWithPendingChanges &= ~bit;
    for (uint64_t& mask : m_InterestByKind)
        mask &= ~bit;
    if (m_TypeBoundSystems & bit)
    {
        for (uint64_t& mask : m_InterestByClass)
            mask &= ~bit;
        m_TypeBoundSystems &= ~bit;
    }
    m_NotQueuedSystems &= ~bit;
    handle = -1;
}

void TransformChangeDispatch::SetSystemNotQueued(TransformChangeSystemHandle system, bool notQueued)
{
    if (system < 0 || system >= kMaxSystems)
        return;
    if (notQueued)
        m_NotQueuedSystems |= TransformChangeDispatchCpp::Bit(system);
    else
        m_NotQueuedSystems &= ~TransformChangeDispatchCpp::Bit(system);
}

// Unites the systems of the given kinds: 0b101 gives those that follow position or scale, and 0
// gives none.
uint64_t TransformChangeDispatch::GetSystemsInterestedIn(uint32_t kinds) const
{
    uint64_t systems = 0;
    for (int kind = 0; kind < TransformChangeKind::kKindCount; ++kind)
    {
        if (kinds & (1u << kind))
            systems |= m_InterestByKind[kind];
    }
    return systems;
}

// The returned text belongs to the stored name and holds only until a registration or
// unregistration replaces that name.
const char* TransformChangeDispatch::GetSystemName(TransformChangeSystemHandle system) const
{
    return system >= 0 && system < kMaxSystems ? m_SystemNames[system].c_str() : "";
}

// The masks are snapshots: a system registered or removed later shows up only after the next
// refresh. The indexes are the bit positions of the kinds, 7 being kSelfOnlyChanged, and must
// follow any renumbering there.
void TransformChangeDispatch::RefreshCachedInterest(TransformHierarchy& hierarchy) const
{
    hierarchy.positionInterestMask = m_InterestByKind[0];
    hierarchy.rotationInterestMask = m_InterestByKind[1];
    hierarchy.scaleInterestMask = m_InterestByKind[2];
    hierarchy.selfOnlyInterestMask = m_InterestByKind[7];
}

void TransformChangeDispatch::CopyCachedInterest(TransformHierarchy& hierarchy) const
{
    RefreshCachedInterest(hierarchy);
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot,
                                                  TransformChangeSystemHandle system, bool interested)
{
    RefreshCachedInterest(hierarchy);
    if (system < 0 || system >= kMaxSystems)
        return;
    const uint64_t bit = TransformChangeDispatchCpp::Bit(system);
    if (interested)
    {
        hierarchy.interestBits[slot] |= bit;
        hierarchy.anyInterest |= bit;
    }
    else
    {
        // Dropping the pending change too keeps it from being reported later. anyInterest keeps
        // the bit because other slots may still need it, so it is an upper bound and not an exact
        // union.
        hierarchy.changedBits[slot] &= ~bit;
        hierarchy.interestBits[slot] &= ~bit;
    }
}

bool TransformChangeDispatch::IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot,
                                                 TransformChangeSystemHandle system) const
{
    return system >= 0 && system < kMaxSystems &&
           (hierarchy.interestBits[slot] & TransformChangeDispatchCpp::Bit(system)) != 0;
}

// Call this after the change bits are set, as it reads anyChanged. Pending systems are recorded
// before the early return, because a hierarchy already in the list may have gained changes for
// further systems.
void TransformChangeDispatch::QueueHierarchy(TransformHierarchy& hierarchy)
{
    m_SystemsWithPendingChanges |= hierarchy.anyChanged;
    if (hierarchy.pendingListIndex != -1 || (hierarchy.anyChanged & ~m_NotQueuedSystems) == 0)
        return;
    hierarchy.pendingListIndex = static_cast<int32_t>(m_HierarchiesWithChanges.size());
    m_HierarchiesWithChanges.push_back(&hierarchy);
}

// A hierarchy that is not listed, or whose index does not lead back to it, just has its index set
// to -1.
void TransformChangeDispatch::RemoveHierarchy(TransformHierarchy& hierarchy)
{
    const int32_t index = hierarchy.pendingListIndex;
    if (index < 0 || static_cast<size_t>(index) >= m_HierarchiesWithChanges.size() ||
        m_HierarchiesWithChanges[index] != &hierarchy)
    {
        hierarchy.pendingListIndex = -1;
        return;
    }
    TransformHierarchy* last = m_HierarchiesWithChanges.back();
    m_HierarchiesWithChanges[index] = last;
    // If the hierarchy is itself the last entry, this writes to its own index, so the reset to -1
    // has to come last.
    last->pendingListIndex = index;
    m_HierarchiesWithChanges.pop_back();
    hierarchy.pendingListIndex = -1;
}

// Only adds bits, so the other components need no look; taking interest away needs
// RecomputeClassInterest.
void TransformChangeDispatch::AddClassInterest(TransformHierarchy& hierarchy, uint32_t slot, const Object& object)
{
    const uint64_t mask = GetClassInterest(object.GetRuntimeTypeIndex());
    hierarchy.interestBits[slot] |= mask;
    hierarchy.anyInterest |= mask;
}

// Rebuilds the class interest from nothing, because one bit can come from several components and
// cannot simply be cleared when one of them goes. A slot without a transform ends up with no
// type-bound bits.
void TransformChangeDispatch::RecomputeClassInterest(TransformHierarchy& hierarchy, uint32_t slot)
{
    uint64_t interest = hierarchy.interestBits[slot] & ~m_TypeBoundSystems;
    if (Transform* transform = hierarchy.slotTransform[slot])
    {
        interest |= GetClassInterest(transform->GetRuntimeTypeIndex());
        if (GameObject* gameObject = transform->GetGameObjectPtr())
        {
            const TypeRecord* transformType = Transform::GetTypeStatic();
            for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            {
                const uint32_t typeIndex = static_cast<uint32_t>(gameObject->GetComponentTypeIndexAtIndex(i));
                if (!TypeRecord::IsTypeIndexDerivedFrom(typeIndex, transformType))
                    interest |= GetClassInterest(typeIndex);
            }
        }
    }
    hierarchy.interestBits[slot] = interest;
    // Pending changes of systems that no longer follow the slot are dropped with the interest.
    hierarchy.changedBits[slot] &= interest;
    hierarchy.anyInterest |= interest;
}

// The removed component must already be out of the game object's list, or its class would be
// counted again.
void TransformChangeDispatch::RecomputeClassInterest(TransformHierarchy& hierarchy, uint32_t slot,
                                                     const Object& removed)
{
    if (GetClassInterest(removed.GetRuntimeTypeIndex()) != 0)
        RecomputeClassInterest(hierarchy, slot);
}

// Adds up whole hierarchies: two with 10 and 5 used slots and one changed slot each give 15. A
// collection reports a slot at most once, so the getters can size their output by this.
size_t TransformChangeDispatch::CountChangedUpperBound(uint64_t systems)
{
    if ((m_SystemsWithPendingChanges & systems) == 0)
        return 0;
    size_t count = 0;
    for (TransformHierarchy* hierarchy : m_HierarchiesWithChanges)
    {
        if ((hierarchy->anyInterest & systems) == 0)
            continue;
        // A running job may still set change bits, so it has to finish before anyChanged is read.
        // Hierarchies without interest were passed over above and cause no wait.
        if (hierarchy->jobFence.HasJob())
            SyncFence(hierarchy->jobFence);
        if (hierarchy->anyChanged & systems)
            count += hierarchy->usedSlots;
    }
    return count;
}

// Returns only after its jobs are done, so userData has to live no longer than the call.
void TransformChangeDispatch::CollectChanges(uint64_t systems, CollectCallback callback, void* userData)
{
    using namespace TransformChangeDispatchCpp;
    if ((m_SystemsWithPendingChanges & systems) == 0 || m_HierarchiesWithChanges.empty())
        return;

    CollectJobData* data = static_cast<CollectJobData*>(
        AllocateWithLabel(sizeof(CollectJobData), kMemTempJobAlloc, alignof(CollectJobData), __FILE__, __LINE__));
    data->systems = systems;
    data->notQueued = m_NotQueuedSystems;
    data->list = m_HierarchiesWithChanges.data();
    data->callback = callback;
    data->userData = userData;
    const size_t blockCount = SplitIntoBlockRangesForWorkers(data->blocks, m_HierarchiesWithChanges.size(), 1);

    JobFence jobs[kMaxBlockRanges];
    {
        JobBatchDispatcher dispatcher;
        dynamic_array<JobFence> dependencies(kMemTempAlloc);
        for (size_t block = 0; block < blockCount; ++block)
        {
            dependencies.clear();
            const BlockRange& range = data->blocks[block];
            for (size_t i = 0; i < range.m_RangeSize; ++i)
            {
                TransformHierarchy* hierarchy = data->list[range.m_StartIndex + i];
                // Only a repeat of the previous fence is skipped: A, A, B gives A, B, while A, B,
                // A keeps all three.
                if (hierarchy->jobFence.HasJob() &&
                    (dependencies.empty() || !(dependencies.back() == hierarchy->jobFence)))
                    dependencies.push_back(hierarchy->jobFence);
                // The block's job depends on this fence and is synced before the method returns,
                // so the hierarchy need not hold it any longer.
                hierarchy->jobFence.Clear();
            }
            JobFence dependsOn;
            CombineDependencies(dependsOn, dispatcher, dependencies.data(), static_cast<uint32_t>(dependencies.size()),
                                kMemTempJobAlloc);
            data->arguments[block] = CollectJobData::BlockArgument{data, static_cast<uint32_t>(block)};
            dispatcher.ScheduleJobDepends(jobs[block], &CollectBlockJob, &data->arguments[block], dependsOn);
        }
        dispatcher.KickJobs();
    }
    for (size_t block = 0; block < blockCount; ++block)
        SyncFence(jobs[block]);

    // Kept hierarchies of all blocks made contiguous, in block order.
    m_SystemsWithPendingChanges &= ~systems;
    // If blocks starting at 0 and 4 kept 2 and 1 hierarchies, entries 0, 1 and 4 move to 0, 1 and
    // 2.
    size_t kept = 0;
    for (size_t block = 0; block < blockCount; ++block)
    {
        const BlockRange& range = data->blocks[block];
        for (uint32_t i = 0; i < data->keptCount[block]; ++i)
            m_HierarchiesWithChanges[kept++] = m_HierarchiesWithChanges[range.m_StartIndex + i];
    }
    m_HierarchiesWithChanges.resize_uninitialized(kept);
    // Replaces the -2 left by the jobs with real places, which RemoveHierarchy needs to find an
    // entry.
    for (size_t i = 0; i < kept; ++i)
        m_HierarchiesWithChanges[i]->pendingListIndex = static_cast<int32_t>(i);
    FreeWithLabel(data, kMemTempJobAlloc);
}

// Sizes the output for the worst case first, since jobs write to it in parallel and it cannot grow
// meanwhile, then cuts it to the real count. An invalid handle empties the output.
size_t TransformChangeDispatch::GetAndClearChangedTransforms(TransformChangeSystemHandle system,
                                                             dynamic_array<TransformAccess>& out)
{
    if (system < 0 || system >= kMaxSystems)
    {
        out.resize_uninitialized(0);
        return 0;
    }
    const uint64_t systems = TransformChangeDispatchCpp::Bit(system);
    out.resize_uninitialized(CountChangedUpperBound(systems));
    TransformChangeDispatchCpp::GatherOutput output;
    output.accesses = out.data();
    output.masks = nullptr;
    CollectChanges(systems, &TransformChangeDispatchCpp::GatherCallback, &output);
    out.resize_uninitialized(output.count.load());
    return out.size();
}

// The mask at each index tells which of the asked systems have a change on the transform at the
// same index.
size_t TransformChangeDispatch::GetAndClearChangedTransformsAndMasks(uint64_t systems,
                                                                     dynamic_array<TransformAccess>& out,
                                                                     dynamic_array<uint64_t>& outMasks)
{
    const size_t bound = CountChangedUpperBound(systems);
    out.resize_uninitialized(bound);
    outMasks.resize_uninitialized(bound);
    TransformChangeDispatchCpp::GatherOutput output;
    output.accesses = out.data();
    output.masks = outMasks.data();
    CollectChanges(systems, &TransformChangeDispatchCpp::GatherCallback, &output);
    out.resize_uninitialized(output.count.load());
    outMasks.resize_uninitialized(output.count.load());
    return out.size();
}

// This is a full collection, so the changes are gone afterwards without their transforms being
// reported; HasPendingChanges tests without clearing.
bool TransformChangeDispatch::AnyChangedAndClear(uint64_t systems)
{
    std::atomic<size_t> calls{0};
    CollectChanges(systems, &TransformChangeDispatchCpp::CountCallback, &calls);
    return calls.load() > 0;
}
