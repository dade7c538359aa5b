// A layout run's in-place moves (RectTransform::MoveAlongAxisInPlace) and what they keep from one run to
// the next: each child's values along the axis, side by side in the order of the run, so that a child
// none of whose values changed since is moved from its kept entry without its values read and compared
// again (the stamp of its values, RectTransform::StampLayout, tells it).
#include "Runtime/BaseClasses/Transform/RectTransform.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Transform/RectTransformValueCompare.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace RectTransformInPlaceMovesCpp
{
// The bits of a float, compared: a placement made from other numbers is another placement, even where
// it compares equal (0 and -0).
inline bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// The anchored position on the axis a placement gives (StoreLayoutAlongAxis's sums): along x from the
// start by the part before the pivot, along y down from the top by the part after it.
template <int32_t Axis>
float PivotOffset(float size, float pivot, float scaleFactor)
{
    return Axis == 0 ? size * pivot * scaleFactor : size * (1.0f - pivot) * scaleFactor;
}
template <int32_t Axis>
float Placed(float position, float pivotOffset)
{
    return Axis == 0 ? position + pivotOffset : -position - pivotOffset;
}
} // namespace RectTransformInPlaceMovesCpp

// What the runs along one axis found for each child they moved in place, in the order of the runs (a
// layout hands its children over in parts, each a run: a run finds its first child's entry where the
// last one stopped, or at the start, or by a search). An entry holds while its child's stamp is not
// above the entry's, the run's placement carries the same size and scale factor, and what the entries
// were kept under stands: the hierarchy and every slot (the count of slot changes), every child list
// (children and parents: the count of child list changes) and the parent's rectangle. The entry's values
// are those the full test reads (the anchors at the corner, the size on the axis, the rectangle as laid
// out, a leaf slot), found true when it was made.
struct RectTransform::InPlaceMoves
{
    struct Kept
    {
        const RectTransform* rect = nullptr; // compared with the placement's, never followed
        uint64_t stamp = 0;                  // the count of stamps when the entry was last found true
        int32_t slot = -1;
        float size = 0.0f; // the placement's, which the size delta holds on the axis
        float scaleFactor = 0.0f;
        // The placement's size times its pivot's share on the axis (the part after the pivot along y)
        // times the scale factor, as the move computes it: with the size and the scale factor the same,
        // the anchored position is the placement's position and this.
        float pivotOffset = 0.0f;
        float anchored = 0.0f;      // the anchored position on the axis
        float cornerMin = 0.0f;     // the anchors' lower corner on the axis
        float spanPivot = 0.0f;     // the anchors' span times the pivot on the axis
        float otherPivot = 0.0f;    // the pivot's laid-out position on the other axis
    };
    struct Axis
    {
        const TransformHierarchy* hierarchy = nullptr;
        uint64_t slotChanges = 0;
        uint64_t childListChanges = 0;
        Rectf parentRect;
        // The entry after the last one a run reached: where the next part of a layout's children starts.
        size_t cursor = 0;
        dynamic_array<Kept> kept{kMemTransform};

        // A run's start: the entries are dropped unless what they were kept under stands; then the entry
        // of the run's first child among the likely places (kNotFound for none).
        size_t Begin(const TransformHierarchy& runHierarchy, const Rectf& runParentRect, const RectTransform* first)
        {
            const uint64_t slotsNow = Transform::GetSlotChangeCount();
            const uint64_t childListsNow = Transform::GetChildListChangeCount();
            if (hierarchy != &runHierarchy || slotChanges != slotsNow || childListChanges != childListsNow ||
                std::memcmp(&parentRect, &runParentRect, sizeof(Rectf)) != 0)
            {
                kept.clear();
                hierarchy = &runHierarchy;
                slotChanges = slotsNow;
                childListChanges = childListsNow;
                parentRect = runParentRect;
            }
            return FindRunStart(first);
        }
        // The entry a run's first child has among the likely places: where the last run stopped, the one
        // after (the last run stopped at a placement made the usual way), or the start.
        size_t FindRunStart(const RectTransform* first) const
        {
            for (const size_t at : {cursor, cursor + 1, size_t{0}})
            {
                if (at < kept.size() && kept[at].rect == first)
                    return at;
            }
            return kNotFound;
        }
        // Where a run whose first child has no likely entry keeps its entries: that child's entry
        // anywhere, else after the others while they stay within twice the parent's children (a layout
        // whose children change keeps no dead entries beyond that).
        size_t PlaceRunStart(const RectTransform* first, size_t count, size_t childCount)
        {
            for (size_t at = 0; at < kept.size(); ++at)
            {
                if (kept[at].rect == first)
                    return at;
            }
            if (kept.size() + count > KeptLimit(childCount))
                kept.clear();
            return kept.size();
        }
        // Stores the entry at `at` (growing the entries to it) unless that passes the limit.
        void Keep(size_t at, const Kept& entry, size_t childCount)
        {
            if (at >= KeptLimit(childCount))
                return;
            if (at >= kept.size())
                kept.resize_initialized(at + 1);
            kept[at] = entry;
        }
        static size_t KeptLimit(size_t childCount) { return 2 * childCount + 16; }
    };
    // What a stretch of kept moves reads and adds to, over one hierarchy in one run.
    struct KeptRun
    {
        TransformTRS* values;
        Vector4f* laidOutPositions;
        uint64_t* stamps;
        uint64_t runStamp;
        LeafSlotMarks leafMarks;
        uint64_t stores = 0;
        bool marked = false;
        // The stretch stopped at a direct move (its local position is not as laid out): the run ends.
        bool directMove = false;
    };
    // Moves the children of `placements` from their entries of `kept` (side by side, from `at` up to
    // `end`) while each entry holds, reading the entries, the placements and the slots' arrays alone and
    // storing into the child only its anchored position and laid-out position. Returns where it stopped:
    // `end`, a child whose entry does not hold (for the full test), or a direct move (`directMove`).
    // Its own loop: the values it reads stay in registers across the stretch.
    template <int32_t Axis>
    static size_t MoveKept(const AxisPlacement* placements, Kept* kept, size_t at, size_t end, KeptRun& run);
    static constexpr size_t kNotFound = SIZE_MAX;
    Axis axes[2];
};

template <int32_t Axis>
size_t RectTransform::InPlaceMoves::MoveKept(const AxisPlacement* placements, Kept* kept, size_t at, size_t end,
                                             KeptRun& run)
{
    using namespace RectTransformCpp;
    using RectTransformInPlaceMovesCpp::Placed;
    using RectTransformInPlaceMovesCpp::SameBits;
    TransformTRS* const values = run.values;
    Vector4f* const laidOutPositions = run.laidOutPositions;
    uint64_t* const stamps = run.stamps;
    const uint64_t runStamp = run.runStamp;
    LeafSlotMarks leafMarks = run.leafMarks;
    uint64_t stores = 0;
    bool marked = false;
    size_t i = at;
    for (; i < end; ++i)
    {
        const AxisPlacement& placement = placements[i];
        Kept& entry = kept[i];
        const int32_t slot = entry.slot;
        if (entry.rect != placement.rect || stamps[slot] > entry.stamp || !SameBits(entry.size, placement.size) ||
            !SameBits(entry.scaleFactor, placement.scaleFactor))
            break;
        // The full test's answers stand but for a direct move, which no stamp follows.
        Vector4f& local = values[slot].position;
        Vector4f& laidOut = laidOutPositions[slot];
        if (DiffersFromLaidOut(local, laidOut))
        {
            run.directMove = true;
            break;
        }
        const float placed = Placed<Axis>(placement.position, entry.pivotOffset);
        if (SameValue(entry.anchored, placed))
            continue;
        RectTransform& rect = *placement.rect;
        (Axis == 0 ? rect.m_AnchoredPosition.x : rect.m_AnchoredPosition.y) = placed;
        entry.anchored = placed;
        ++stores;
        const float along = entry.cornerMin + placed + entry.spanPivot;
        const Vector2f pivot = Axis == 0 ? Vector2f(along, entry.otherPivot) : Vector2f(entry.otherPivot, along);
        if (local.x != pivot.x || local.y != pivot.y)
        {
            // z is the laid-out one (compared above), so x and y alone change in the slot and in both
            // copies of the laid-out position.
            local.x = pivot.x;
            local.y = pivot.y;
            rect.SetLayoutPositionXYBeside(pivot.x, pivot.y, laidOut);
            leafMarks.Mark(slot);
            marked = true;
        }
        stamps[slot] = runStamp;
        entry.stamp = runStamp;
    }
    run.leafMarks = leafMarks;
    run.stores += stores;
    run.marked = run.marked || marked;
    return i;
}


RectTransform::~RectTransform()
{
    if (m_InPlaceMoves != nullptr)
        QUARN_DELETE(m_InPlaceMoves, kMemTransform);
}

RectTransform::InPlaceMoves& RectTransform::GetInPlaceMoves()
{
    if (m_InPlaceMoves == nullptr)
        m_InPlaceMoves = QUARN_NEW(InPlaceMoves, kMemTransform);
    return *m_InPlaceMoves;
}

template <int32_t Axis>
size_t RectTransform::MoveAlongAxisInPlace(const AxisPlacement* placements, size_t count, RectTransform& parent,
                                           bool subtreeSettled, bool countAsRun, TransformHierarchy*& toQueue)
{
    using namespace RectTransformCpp;
    using RectTransformInPlaceMovesCpp::Placed;
    using RectTransformInPlaceMovesCpp::PivotOffset;
    // One hierarchy for the whole run, its job fence completed once: no job is scheduled while no other
    // code runs.
    const TransformAccess first = placements[0].rect->GetTransformAccess();
    if (first.hierarchy == nullptr || (toQueue != nullptr && toQueue != first.hierarchy))
        return 0;
    TransformHierarchy& hierarchy = *first.hierarchy;
    // The arrays taken once: the loop changes no hierarchy's arrays, only the values in them.
    TransformTRS* const values = hierarchy.localTRS;
    Vector4f* const laidOutPositions = hierarchy.layoutPosition;
    uint64_t* const stamps = hierarchy.layoutStamp;
    const int32_t* const nextSlots = hierarchy.nextSlot;
    const int32_t* const depths = hierarchy.depth;
    const Rectf& parentRect = parent.m_Rect;
    const Vector2f corner(0.0f, 1.0f);
    const uint64_t cornerBits = std::bit_cast<uint64_t>(corner);
    // GetAnchorCorners's values for anchors at exactly the corner, the same for every such child.
    const Vector2f atCorner(parentRect.x + parentRect.width * corner.x, parentRect.y + parentRect.height * corner.y);
    const Corners cornerCorners{atCorner, atCorner};
    // The moves store the laid-out position with the local one: no pending move for the watch.
    const uint64_t watch = GetPendingMoveWatchMask();
    const uint64_t selfMarks = (hierarchy.positionInterestMask | hierarchy.selfOnlyInterestMask) & ~watch;
    const uint64_t descendantMarks = hierarchy.positionInterestMask & ~watch;
    InPlaceMoves::Axis& memo = parent.GetInPlaceMoves().axes[Axis];
    size_t base = memo.Begin(hierarchy, parentRect, placements[0].rect);
    // The entries the likely start offers, read while the loop only stores into them: entries are added
    // past these alone.
    InPlaceMoves::Kept* const kept = base != InPlaceMoves::kNotFound ? memo.kept.data() + base : nullptr;
    const size_t keptCount = kept != nullptr ? memo.kept.size() - base : 0;
    // One stamp for every rectangle the run stores into and every entry it finds true: no other code
    // runs meanwhile, and any change after the run takes a later one.
    const uint64_t runStamp = ++s_LayoutStamps;
    uint64_t stores = 0;
    bool marked = false;
    size_t i = 0;
    InPlaceMoves::KeptRun keptRun{values, laidOutPositions, stamps, runStamp, LeafSlotMarks(hierarchy, selfMarks)};
    for (; i < count; ++i)
    {
        if (i < keptCount)
        {
            i = InPlaceMoves::MoveKept<Axis>(placements, kept, i, std::min(count, keptCount), keptRun);
            if (keptRun.directMove || i == count)
                break;
        }
        const AxisPlacement& placement = placements[i];
        RectTransform& rect = *placement.rect;
        if (i + kRunReadAhead < count)
        {
            const char* const ahead = reinterpret_cast<const char*>(placements[i + kRunReadAhead].rect);
            for (size_t line = 0; line < sizeof(RectTransform); line += 64)
                __builtin_prefetch(ahead + line);
        }
        const TransformAccess access = rect.GetTransformAccessUnsynced();
        if (rect.GetParent() != &parent || access.hierarchy != &hierarchy || rect.m_RectDirty ||
            (!subtreeSettled && rect.GetChildrenCount() != 0))
            break;
        const int32_t index = static_cast<int32_t>(access.index);
        Vector4f& local = values[index].position;
        if (DiffersFromLaidOut(local, laidOutPositions[index]))
            break;
        // StoreLayoutAlongAxis's first three stores find their values. Anchors of the corner's bits are
        // at it (the common case); the size delta and the anchored position differ from the placement's
        // on the axis alone, so Equal's answer is its answer there.
        const bool anchorsAtCorner =
            std::bit_cast<uint64_t>(rect.m_AnchorMin) == cornerBits && std::bit_cast<uint64_t>(rect.m_AnchorMax) == cornerBits;
        if (!anchorsAtCorner && (!Equal(rect.m_AnchorMin, corner) || !Equal(rect.m_AnchorMax, corner)))
            break;
        const Vector2f sizeDelta = rect.m_SizeDelta;
        if (!SameValue(Axis == 0 ? sizeDelta.x : sizeDelta.y, placement.size))
            break;
        const Vector2f pivotFraction = rect.m_Pivot;
        Vector2f anchored = rect.m_AnchoredPosition;
        float& placed = Axis == 0 ? anchored.x : anchored.y;
        const float held = placed;
        const float pivotOffset =
            PivotOffset<Axis>(placement.size, Axis == 0 ? pivotFraction.x : pivotFraction.y, placement.scaleFactor);
        placed = Placed<Axis>(placement.position, pivotOffset);
        // UpdateRect's values with the new anchored position (GetAnchorCorners from the parent's current
        // rectangle): a move keeps the rectangle, any other change goes the usual way with its messages.
        const Corners corners =
            anchorsAtCorner
                ? cornerCorners
                : Corners{Vector2f(parentRect.x + parentRect.width * rect.m_AnchorMin.x,
                                   parentRect.y + parentRect.height * rect.m_AnchorMin.y),
                          Vector2f(parentRect.x + parentRect.width * rect.m_AnchorMax.x,
                                   parentRect.y + parentRect.height * rect.m_AnchorMax.y)};
        // The span GetLaidOutSize and GetPivotPositionInParent add (0 at the corner of a finite rectangle).
        const Vector2f span(corners.max.x - corners.min.x, corners.max.y - corners.min.y);
        const bool rectDiffers =
            RectDiffersFromLaidOut(rect.m_Rect, Vector2f(sizeDelta.x + span.x, sizeDelta.y + span.y), pivotFraction);
        const bool unmoved = SameValue(held, placed);
        if (!unmoved && rectDiffers)
            break;
        if (!unmoved)
        {
            (Axis == 0 ? rect.m_AnchoredPosition.x : rect.m_AnchoredPosition.y) = placed;
            ++stores;
            // GetPivotPositionInParent's sums, from the values in registers.
            const Vector2f pivot(corners.min.x + anchored.x + span.x * pivotFraction.x,
                                 corners.min.y + anchored.y + span.y * pivotFraction.y);
            if (local.x != pivot.x || local.y != pivot.y)
            {
                const Vector4f moved(pivot.x, pivot.y, local.z, 0.0f);
                local = moved;
                rect.SetLayoutPosition(Vector4f(moved.x, moved.y, moved.z, 1.0f));
                const int32_t next = nextSlots[index];
                if (next < 0 || depths[next] <= depths[index])
                    keptRun.leafMarks.Mark(index);
                else
                    MarkSlotSubtree(TransformAccess{&hierarchy, access.index}, selfMarks, descendantMarks);
                marked = true;
            }
        }
        // The entry for the next run: a leaf whose rectangle is as laid out (the test a move makes).
        const int32_t next = nextSlots[index];
        const bool leaf = rect.GetChildrenCount() == 0 && (next < 0 || depths[next] <= depths[index]);
        stamps[index] = runStamp;
        const size_t childCount = parent.GetChildrenCount();
        if (base == InPlaceMoves::kNotFound)
            base = memo.PlaceRunStart(placements[0].rect, count, childCount);
        const Vector2f now = rect.m_AnchoredPosition;
        // GetPivotPositionInParent's terms as the move computes them.
        InPlaceMoves::Kept entry;
        entry.rect = leaf && !rectDiffers ? &rect : nullptr;
        entry.stamp = runStamp;
        entry.slot = index;
        entry.size = placement.size;
        entry.scaleFactor = placement.scaleFactor;
        entry.pivotOffset = pivotOffset;
        entry.anchored = Axis == 0 ? now.x : now.y;
        entry.cornerMin = Axis == 0 ? corners.min.x : corners.min.y;
        entry.spanPivot = Axis == 0 ? span.x * pivotFraction.x : span.y * pivotFraction.y;
        entry.otherPivot = Axis == 0 ? corners.min.y + now.y + span.y * pivotFraction.y : corners.min.x + now.x + span.x * pivotFraction.x;
        memo.Keep(base + i, entry, childCount);
    }
    if (base != InPlaceMoves::kNotFound)
        memo.cursor = base + i;
    keptRun.leafMarks.Apply(hierarchy);
    stores += keptRun.stores;
    marked = marked || keptRun.marked;
    // Counted once for the run: no other code read the counts meanwhile.
    s_LayoutValueChanges += stores;
    if (countAsRun)
        s_RunPlacementChanges += stores;
    if (marked)
        toQueue = &hierarchy;
    return i;
}

template size_t RectTransform::MoveAlongAxisInPlace<0>(const AxisPlacement*, size_t, RectTransform&, bool, bool,
                                                       TransformHierarchy*&);
template size_t RectTransform::MoveAlongAxisInPlace<1>(const AxisPlacement*, size_t, RectTransform&, bool, bool,
                                                       TransformHierarchy*&);
