/*
 * Stores a transform tree in one memory block, a record followed by parallel arrays indexed by
 * slot, and does the link work on it. nextSlot and prevSlot thread the slots into chains: the used
 * ones in depth-first order, the free ones from freeHead. Slots leave the free chain through
 * TakeFreeSlots or a subtree copy, join a tree through LinkSlotRangeAfter, and go back through
 * UnlinkSlotRange and then FreeSlotRange. Subtree walks rely on chain order and depth, so both
 * must stay right together.
 */
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace TransformHierarchyCpp
{
// A mere tally that orders no other memory, so relaxed access is enough.
std::atomic<size_t> s_LiveCount{0};

// The alignment must be a power of two. AlignUp(13, 8) takes 20 and clears its low three bits,
// giving 16.
size_t AlignUp(size_t offset, size_t alignment)
{
    return (offset + alignment - 1) & ~(alignment - 1);
}

// Byte offsets of the arrays behind the record, for one capacity.
struct Layout
{
    size_t localTRS, parentSlot, depth, slotTransform, changedBits, interestBits, hierarchyInterestBits,
        scaleClass, layoutPosition, layoutStamp, nextSlot, prevSlot, total;
};

// Places the arrays one after another, each start rounded up for its element type. Offsets count
// from the start of the block, so an array is aligned only if the block itself is.
Layout ComputeLayout(uint32_t capacity)
{
    Layout layout;
    size_t offset = AlignUp(sizeof(TransformHierarchy), alignof(TransformTRS));
    auto place = [&offset, capacity](size_t elementSize, size_t alignment)
    {
        offset = AlignUp(offset, alignment);
        const size_t at = offset;
        offset += elementSize * capacity;
        return at;
    };
    layout.localTRS = place(sizeof(TransformTRS), alignof(TransformTRS));
    layout.layoutPosition = place(sizeof(Vector4f), alignof(Vector4f));
    layout.layoutStamp = place(sizeof(uint64_t), alignof(uint64_t));
    layout.changedBits = place(sizeof(uint64_t), alignof(uint64_t));
    layout.interestBits = place(sizeof(uint64_t), alignof(uint64_t));
    layout.slotTransform = place(sizeof(Transform*), alignof(Transform*));
    layout.parentSlot = place(sizeof(int32_t), alignof(int32_t));
    layout.depth = place(sizeof(int32_t), alignof(int32_t));
    layout.nextSlot = place(sizeof(int32_t), alignof(int32_t));
    layout.prevSlot = place(sizeof(int32_t), alignof(int32_t));
    layout.hierarchyInterestBits = place(sizeof(uint32_t), alignof(uint32_t));
    layout.scaleClass = place(sizeof(uint8_t), alignof(uint8_t));
    layout.total = AlignUp(offset, alignof(TransformTRS));
    return layout;
}

template <class T> T* At(void* block, size_t offset)
{
    return reinterpret_cast<T*>(static_cast<char*>(block) + offset);
}

// One copied slot: values always; the bits as the filter says; the depth below the copied subtree's
// top (what a copy into a fresh hierarchy keeps).
void CopySlot(const TransformHierarchy& source, int32_t from, TransformHierarchy& target, int32_t to,
              const TransformSlotCopyFilter* filter, int32_t topDepth)
{
    target.localTRS[to] = source.localTRS[from];
    target.scaleClass[to] = source.scaleClass[from];
    target.layoutPosition[to] = source.layoutPosition[from];
    target.layoutStamp[to] = source.layoutStamp[from];
    // Counted from the copied top: a top at depth 3 and its child at 4 become 0 and 1.
    target.depth[to] = source.depth[from] - topDepth;
    target.slotTransform[to] = source.slotTransform[from];
    uint64_t interest = source.interestBits[from];
    uint64_t changed;
    uint32_t hierarchyInterest = source.hierarchyInterestBits[from];
    if (filter == nullptr)
    {
        changed = interest & source.changedBits[from];
    }
    else
    {
        // Interest is cut first, so changedMask can mark changes only for systems that stay.
        // Interest 0b0111 with keep mask 0b0110 leaves 0b0110; changedMask 0b0100 and old changes
        // 0b0011 then give 0b0110.
        interest &= filter->interestKeepMask;
        changed = interest & (filter->changedMask | source.changedBits[from]);
        hierarchyInterest &= filter->hierarchyKeepMask;
    }
    target.interestBits[to] = interest;
    target.changedBits[to] = changed;
    SetHierarchyInterest(target, to, hierarchyInterest);
    // The summaries only gain bits here, so they still cover the slots the target already had.
    target.anyInterest |= interest;
    target.anyChanged |= changed;
}
} // namespace TransformHierarchyCpp

// The record sits at the start of the single allocation, so freeing the hierarchy pointer releases
// the arrays with it.
TransformHierarchy* CreateTransformHierarchy(uint32_t slotCapacity, MemLabelId label)
{
    using namespace TransformHierarchyCpp;
    const Layout layout = ComputeLayout(slotCapacity);
    void* block = AllocateWithLabel(layout.total, label, alignof(TransformTRS), __FILE__, __LINE__);
    TransformHierarchy* hierarchy = new (block) TransformHierarchy();
    hierarchy->slotCapacity = slotCapacity;
    hierarchy->memoryLabel = label;
    hierarchy->localTRS = At<TransformTRS>(block, layout.localTRS);
    hierarchy->parentSlot = At<int32_t>(block, layout.parentSlot);
    hierarchy->depth = At<int32_t>(block, layout.depth);
    hierarchy->slotTransform = At<Transform*>(block, layout.slotTransform);
    hierarchy->changedBits = At<uint64_t>(block, layout.changedBits);
    hierarchy->interestBits = At<uint64_t>(block, layout.interestBits);
    hierarchy->hierarchyInterestBits = At<uint32_t>(block, layout.hierarchyInterestBits);
    hierarchy->scaleClass = At<uint8_t>(block, layout.scaleClass);
    hierarchy->layoutPosition = At<Vector4f>(block, layout.layoutPosition);
    hierarchy->layoutStamp = At<uint64_t>(block, layout.layoutStamp);
    hierarchy->nextSlot = At<int32_t>(block, layout.nextSlot);
    hierarchy->prevSlot = At<int32_t>(block, layout.prevSlot);
    // The whole capacity starts as the free chain: 3 slots give next links 1, 2, -1 and previous
    // links -1, 0, 1.
    for (uint32_t i = 0; i < slotCapacity; ++i)
    {
        hierarchy->nextSlot[i] = i + 1 < slotCapacity ? static_cast<int32_t>(i + 1) : -1;
        hierarchy->prevSlot[i] = static_cast<int32_t>(i) - 1;
        // Defined values for untaken slots: a stale owner pointer must never be followed.
        hierarchy->slotTransform[i] = nullptr;
        hierarchy->layoutPosition[i] = Vector4f(0.0f);
        hierarchy->layoutStamp[i] = kUnknownLayoutStamp;
    }
    hierarchy->freeHead = slotCapacity > 0 ? 0 : -1;
    s_LiveCount.fetch_add(1, std::memory_order_relaxed);
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->CopyCachedInterest(*hierarchy);
    return hierarchy;
}

void DestroyTransformHierarchy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    // Jobs may still use the arrays, so they have to finish before the memory goes.
    if (hierarchy->jobFence.HasJob())
        SyncFence(hierarchy->jobFence);
    // The dispatch lists plain pointers; an entry left there would lead to freed memory.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->RemoveHierarchy(*hierarchy);
    // Copied out because the record holding it is destroyed before the block is freed.
    const MemLabelId label = hierarchy->memoryLabel;
    TransformHierarchyCpp::s_LiveCount.fetch_sub(1, std::memory_order_relaxed);
    hierarchy->~TransformHierarchy();
    FreeWithLabel(hierarchy, label);
}

size_t GetLiveTransformHierarchyCount()
{
    return TransformHierarchyCpp::s_LiveCount.load(std::memory_order_relaxed);
}

// Takes the free chain from its head through lastSlot. The count assumes that this range is slots
// 0 to lastSlot, as in a fresh chain: a lastSlot of 4 adds 5.
void TakeFreeSlots(TransformHierarchy& hierarchy, int32_t lastSlot)
{
    const int32_t successor = hierarchy.nextSlot[lastSlot];
    hierarchy.freeHead = successor;
    if (successor >= 0)
        hierarchy.prevSlot[successor] = -1;
    hierarchy.nextSlot[lastSlot] = -1;
    hierarchy.usedSlots += static_cast<uint32_t>(lastSlot + 1);
}

// Copies a subtree in depth-first order into the front of the free chain and returns the ends of
// the new range. The target needs at least as many free slots as the subtree has, since the
// chain's end is not checked. parentSlot is not written here, because slot numbers differ between
// source and target, and the range is not yet linked into the used chain.
void CopySubtreeToFreeSlots(const TransformHierarchy& source, int32_t sourceSlot, TransformHierarchy& target,
                            const TransformSlotCopyFilter* filter, int32_t& firstSlot, int32_t& lastSlot)
{
    const int32_t topDepth = source.depth[sourceSlot];
    int32_t to = target.freeHead;
    firstSlot = to;
    uint32_t count = 0;
    for (int32_t from = sourceSlot;;)
    {
        TransformHierarchyCpp::CopySlot(source, from, target, to, filter, topDepth);
        lastSlot = to;
        ++count;
        from = NextInSubtree(source, from, topDepth);
        if (from < 0)
            break;
        to = target.nextSlot[to];
    }
    target.usedSlots += count;
    // The taken slots keep their free-chain links, which now chain the copy.
    const int32_t successor = target.nextSlot[lastSlot];
    target.freeHead = successor;
    if (successor >= 0)
        target.prevSlot[successor] = -1;
    target.nextSlot[lastSlot] = -1;
    target.prevSlot[firstSlot] = -1;
}

void CopySubtreeToNewHierarchy(const TransformHierarchy& source, int32_t sourceSlot, TransformHierarchy& target,
                               const TransformSlotCopyFilter* filter)
{
    int32_t first = 0;
    int32_t last = 0;
    // A fresh free chain runs 0, 1, 2...: the copy lands in slots 0..n-1 in chain order.
    CopySubtreeToFreeSlots(source, sourceSlot, target, filter, first, last);
}

// With after 2, its successor 5 and a range 7 to 8, the chain becomes 2, 7, 8, 5. The successor is
// read first because nextSlot[after] is overwritten.
void LinkSlotRangeAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last)
{
    const int32_t successor = hierarchy.nextSlot[after];
    hierarchy.prevSlot[first] = after;
    hierarchy.nextSlot[after] = first;
    hierarchy.nextSlot[last] = successor;
    if (successor >= 0)
        hierarchy.prevSlot[successor] = last;
}

// Closes the gap and leaves the links inside the range alone, so it can be linked elsewhere or
// freed whole. A range at either end of the chain has no neighbour there.
void UnlinkSlotRange(TransformHierarchy& hierarchy, int32_t first, int32_t last)
{
    const int32_t before = hierarchy.prevSlot[first];
    const int32_t after = hierarchy.nextSlot[last];
    if (before >= 0)
        hierarchy.nextSlot[before] = after;
    if (after >= 0)
        hierarchy.prevSlot[after] = before;
    hierarchy.prevSlot[first] = -1;
    hierarchy.nextSlot[last] = -1;
}

// Puts the range at the head of the free chain, so its slots are taken next. Unlink it first, as
// its neighbours are not touched here; its inner links must lead from first to last, or the loop
// misses its end.
void FreeSlotRange(TransformHierarchy& hierarchy, int32_t first, int32_t last)
{
    const int32_t oldHead = hierarchy.freeHead;
    hierarchy.freeHead = first;
    hierarchy.prevSlot[first] = -1;
    hierarchy.nextSlot[last] = oldHead;
    if (oldHead >= 0)
        hierarchy.prevSlot[oldHead] = last;
    // A freed slot has no owner; nothing may reach a transform through it.
    for (int32_t slot = first;; slot = hierarchy.nextSlot[slot])
    {
        hierarchy.slotTransform[slot] = nullptr;
        --hierarchy.usedSlots;
        if (slot == last)
            break;
    }
}

// Changes the bits alone; the hierarchy gets into the dispatch's list only through QueueHierarchy.
void SetTransformChanged(TransformHierarchy& hierarchy, int32_t slot, uint64_t systems, bool set)
{
    if (set)
    {
        hierarchy.changedBits[slot] |= systems;
        hierarchy.anyChanged |= systems;
    }
    else
    {
        // anyChanged stays, since other slots may have the same change pending. It can thus show a
        // bit that no slot has, which costs a walk but reports nothing.
        hierarchy.changedBits[slot] &= ~systems;
    }
}

// Writes the scale class together with the scale it derives from, but sets no change bits.
void SetLocalTRS(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position, const Quaternionf& rotation,
                 const Vector3f& scale)
{
    TransformTRS& trs = hierarchy.localTRS[slot];
    trs.position = ToVector4(position);
    trs.rotation = rotation;
    trs.scale = ToVector4(scale);
    hierarchy.scaleClass[slot] = ComputeScaleClass(scale);
}

void UpdateScaleClass(TransformHierarchy& hierarchy, int32_t slot)
{
    hierarchy.scaleClass[slot] = ComputeScaleClass(ToVector3(hierarchy.localTRS[slot].scale));
}

// Differences up to 0.0001 count as equal: (1, 1, 1) gives 0, (2, 2, 2) kScaledUniformly and (1,
// 2, 1) kScaledNonUniformly.
uint8_t ComputeScaleClass(const Vector3f& scale)
{
    constexpr float kEpsilon = 1e-4f;
    // Sign bits, so a negative zero counts as negative.
    const bool mirrored = (std::signbit(scale.x) != std::signbit(scale.y)) != std::signbit(scale.z);
    const bool nonUniform = std::fabs(scale.x - scale.y) > kEpsilon || std::fabs(scale.y - scale.z) > kEpsilon ||
                            std::fabs(scale.z - scale.x) > kEpsilon;
    // Mirrored scales count as non-uniform even with equal axes: (-1, -1, -1) has an odd number of
    // negative signs and gives both flags. (-1, -1, 1) is not mirrored and is non-uniform by its
    // differences.
    if (mirrored || nonUniform)
        return static_cast<uint8_t>(ScaleClass::kScaledNonUniformly | (mirrored ? ScaleClass::kMirrored : 0));
    const bool scaled = std::fabs(scale.x - 1.0f) > kEpsilon && std::fabs(scale.y - 1.0f) > kEpsilon &&
                        std::fabs(scale.z - 1.0f) > kEpsilon;
    return scaled ? ScaleClass::kScaledUniformly : 0;
}

uint8_t GetCombinedScaleClass(const TransformHierarchy& hierarchy, int32_t slot)
{
    uint8_t combined = hierarchy.scaleClass[slot];
    for (int32_t s = hierarchy.parentSlot[slot]; s >= 0; s = hierarchy.parentSlot[s])
    {
        const uint8_t level = hierarchy.scaleClass[s];
        // Two mirrorings cancel, so this flag is combined by exclusive or while the others
        // accumulate: a mirrored child under a mirrored parent is not mirrored but stays
        // non-uniform.
        const uint8_t mirrored = (combined ^ level) & ScaleClass::kMirrored;
        combined = static_cast<uint8_t>(((combined | level) & ~ScaleClass::kMirrored) | mirrored);
    }
    if (combined & ScaleClass::kScaledNonUniformly)
        combined &= static_cast<uint8_t>(~ScaleClass::kScaledUniformly);
    return combined;
}

// A subtree's slots are consecutive in the chain, so slot and the result bound a range that
// UnlinkSlotRange can take. A leaf returns itself with a count of 1; count may be null.
int32_t GetLastSlotOfSubtree(const TransformHierarchy& hierarchy, int32_t slot, int32_t* count)
{
    const int32_t topDepth = hierarchy.depth[slot];
    int32_t last = slot;
    int32_t slots = 1;
    for (int32_t s = NextInSubtree(hierarchy, slot, topDepth); s >= 0; s = NextInSubtree(hierarchy, s, topDepth))
    {
        last = s;
        ++slots;
    }
    if (count != nullptr)
        *count = slots;
    return last;
}

int32_t CountSlotsInSubtree(const TransformHierarchy& hierarchy, int32_t slot)
{
    int32_t count = 0;
    GetLastSlotOfSubtree(hierarchy, slot, &count);
    return count;
}
