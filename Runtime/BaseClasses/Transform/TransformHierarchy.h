#pragma once
// The live values of every transform below one root: a record followed by parallel per-slot arrays,
// all in one allocation. The in-use slots form one chain (nextSlot / prevSlot) in depth-first
// pre-order, so a subtree is its first slot and the chain entries after it that lie deeper (`depth`);
// free slots form a second chain from freeHead. A slot keeps its depth, not its subtree's size, so
// attaching touches the moved slots only (a size would change on every ancestor: a chain built link
// by link would cost the square of its length).
// Threads: main thread, with the hierarchy's job fence completed by the caller; jobs touch the
// arrays only between their scheduling and the completion of that fence.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstddef>
#include <cstdint>

class Transform;

// Local values of one slot; four-float lanes, 16-byte aligned for vector access.
struct alignas(16) TransformTRS
{
    Vector4f position; // x, y, z; w unused (0)
    Quaternionf rotation;
    Vector4f scale; // x, y, z; w unused (0)
};

// Bit set classifying a local (or combined) scale; 0 means unscaled.
namespace ScaleClass
{
constexpr uint8_t kScaledUniformly = 1;    // x, y, z equal within 1e-4 and not 1
constexpr uint8_t kScaledNonUniformly = 2; // also set for any mirrored scale
constexpr uint8_t kMirrored = 4;           // x*y*z negative (from the sign bits)
} // namespace ScaleClass

// A slot's layout stamp before its rectangle made any change in it (TransformHierarchy::layoutStamp).
constexpr uint64_t kUnknownLayoutStamp = UINT64_MAX;

struct TransformHierarchy
{
    JobFence jobFence; // last job scheduled on this hierarchy; completed before main-thread use
    uint32_t slotCapacity = 0;
    int32_t freeHead = -1; // first free slot, -1 when none
    uint32_t usedSlots = 0; // slots in the in-use chain: the transforms of the tree
    TransformTRS* localTRS = nullptr;
    int32_t* parentSlot = nullptr;       // -1 for the root
    int32_t* depth = nullptr;            // ancestors in this hierarchy: 0 for the root
    Transform** slotTransform = nullptr; // owner; null after it was detached
    int32_t pendingListIndex = -1;       // place in the change dispatch's pending list, -1 when not listed
    uint64_t anyChanged = 0;             // OR of changedBits set since the dispatch last collected
    // Copies of the change dispatch's interest masks that the setters read.
    uint64_t selfOnlyInterestMask = 0; // kind 7
    uint64_t positionInterestMask = 0; // kind 0
    uint64_t rotationInterestMask = 0; // kind 1
    uint64_t scaleInterestMask = 0;    // kind 2
    uint64_t* changedBits = nullptr;   // per change system: a change still uncollected
    uint64_t* interestBits = nullptr;  // per change system: follows this transform
    uint64_t anyInterest = 0;
    uint32_t* hierarchyInterestBits = nullptr; // per hierarchy-change system
    // OR of every hierarchyInterestBits a slot was given since the hierarchy was made (bits are not
    // taken out again): a dispatch no slot can follow skips the walk.
    uint32_t anyHierarchyInterest = 0;
    uint8_t* scaleClass = nullptr;
    // Beside each slot, its owner's layout position (Transform::GetLayoutPosition): for a rectangle
    // transform the local position its layout last placed or read, w 1; w 0 for any other owner. Read
    // side by side, it tells a subtree's pending moves without touching the owners.
    Vector4f* layoutPosition = nullptr;
    // Beside each slot, the stamp of its rectangle's last layout change (RectTransform::StampLayout),
    // so that a layout run knows a child unchanged from the slots alone; kUnknownLayoutStamp, above
    // every stamp, for a slot taken since.
    uint64_t* layoutStamp = nullptr;
    int32_t* nextSlot = nullptr;
    int32_t* prevSlot = nullptr;
    MemLabelId memoryLabel;
};

// Which bits a copied slot keeps (the clone service's filtered copy).
struct TransformSlotCopyFilter
{
    uint64_t interestKeepMask = 0;
    uint64_t changedMask = 0;
    uint32_t hierarchyKeepMask = 0;
};

// The primitives below check nothing: slot numbers, sizes and links are trusted, and capacity is
// ensured by the caller before copying into free slots (Transform::EnsureHierarchyCapacity).
//
// A new hierarchy of `slotCapacity` slots, all free and chained in slot order, interest masks taken
// from the change dispatch. Per-slot arrays are undefined until their slot is taken.
TransformHierarchy* CreateTransformHierarchy(uint32_t slotCapacity, MemLabelId label);
// Completes the fence, leaves the change dispatch's pending list and frees the block. Null ignored.
void DestroyTransformHierarchy(TransformHierarchy* hierarchy);

// Hierarchies created and still undestroyed (leak checks in tests and fuzzing). Any thread.
size_t GetLiveTransformHierarchyCount();

// Slots 0..lastSlot of a fresh hierarchy become the in-use chain.
void TakeFreeSlots(TransformHierarchy& hierarchy, int32_t lastSlot);
// Copies the subtree at sourceSlot (in chain order) into the target's free slots in free-chain order;
// the copies are chained in that order and leave the free chain. parentSlot and depth are left for
// Transform::UpdateHierarchyLinks. Null filter: unfiltered copy.
void CopySubtreeToFreeSlots(const TransformHierarchy& source, int32_t sourceSlot, TransformHierarchy& target,
                            const TransformSlotCopyFilter* filter, int32_t& firstSlot, int32_t& lastSlot);
// Takes slots 0..n-1 of a fresh target and copies the subtree into them in chain order.
void CopySubtreeToNewHierarchy(const TransformHierarchy& source, int32_t sourceSlot, TransformHierarchy& target,
                               const TransformSlotCopyFilter* filter);
// Inserts the chain first..last after slot `after`.
void LinkSlotRangeAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last);
// Removes first..last from the in-use chain, joining its neighbours.
void UnlinkSlotRange(TransformHierarchy& hierarchy, int32_t first, int32_t last);
// Pushes first..last onto the front of the free chain (freed slots are reused last-freed-first).
void FreeSlotRange(TransformHierarchy& hierarchy, int32_t first, int32_t last);
// Set: the slot's changedBits and anyChanged gain the mask. Clear: the slot's changedBits lose it.
void SetTransformChanged(TransformHierarchy& hierarchy, int32_t slot, uint64_t systems, bool set);
// Stores the three values (positions and scales with a fourth lane of 0) and the scale class.
void SetLocalTRS(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position, const Quaternionf& rotation,
                 const Vector3f& scale);
void UpdateScaleClass(TransformHierarchy& hierarchy, int32_t slot);
uint8_t ComputeScaleClass(const Vector3f& scale);
// The slot's class combined with its ancestors' (mirroring cancels in pairs).
uint8_t GetCombinedScaleClass(const TransformHierarchy& hierarchy, int32_t slot);
// The chain entry after `slot` when it still belongs to the subtree whose top has depth `topDepth`;
// -1 past the subtree's end. The subtree of slot t: t, then NextInSubtree(.., depth[t]) until -1.
inline int32_t NextInSubtree(const TransformHierarchy& hierarchy, int32_t slot, int32_t topDepth)
{
    const int32_t next = hierarchy.nextSlot[slot];
    return next >= 0 && hierarchy.depth[next] > topDepth ? next : -1;
}
// Last slot of the subtree at `slot`, walking the chain; `count` (when given) receives its slots.
int32_t GetLastSlotOfSubtree(const TransformHierarchy& hierarchy, int32_t slot, int32_t* count = nullptr);
// Number of slots of the subtree at `slot`, itself included, walking the chain.
int32_t CountSlotsInSubtree(const TransformHierarchy& hierarchy, int32_t slot);
// Gives the slot hierarchy-change interest (ORed into its bits and the hierarchy's union).
inline void AddHierarchyInterest(TransformHierarchy& hierarchy, int32_t slot, uint32_t systems)
{
    hierarchy.hierarchyInterestBits[slot] |= systems;
    hierarchy.anyHierarchyInterest |= systems;
}
inline void SetHierarchyInterest(TransformHierarchy& hierarchy, int32_t slot, uint32_t systems)
{
    hierarchy.hierarchyInterestBits[slot] = systems;
    hierarchy.anyHierarchyInterest |= systems;
}

inline Vector3f ToVector3(const Vector4f& v)
{
    return Vector3f(v.x, v.y, v.z);
}
inline Vector4f ToVector4(const Vector3f& v)
{
    return Vector4f(v.x, v.y, v.z, 0.0f);
}
