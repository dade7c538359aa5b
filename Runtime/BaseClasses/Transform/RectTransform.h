#pragma once
// RectTransform (class ID 224, namespace "UI"): the transform of canvas UI elements. Besides the
// transform's values it lays out a rectangle inside its parent's rectangle (anchors, anchored
// position, size delta and pivot: at the class), keeps the local position and the cached rectangle
// in step with these values, pushes rectangle changes down to child rectangle transforms (children
// hear "OnRectTransformDimensionsChange" before their parent) and sends "OnRectTransformRemoved".
// Direct moves of the transform (scripts, animation) are folded back into the anchored position
// lazily: when a layout value is read or set, and for every rectangle transform in
// UpdateAllPendingPositions (the frame's late step). Threads: main thread.
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cstddef>
#include <cstdint>

// Two anchors give, as fractions of the parent rectangle, the corners of a reference area; the
// anchored position moves the pivot away from the anchors' reference point; the size delta is what
// the rectangle adds to the span between the anchors; the pivot is the point of the rectangle, as a
// fraction of its size, that sits at the local position. A direct move is recognised by comparing
// the local position with the one the layout last placed.
class RectTransform final : public Transform
{
    QUARN_DECLARE_OBJECT(RectTransform, Transform)
    // The transform's fields, then "m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta",
    // "m_Pivot" (each a "Vector2f"). Reading marks the rectangle for recomputation.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    RectTransform(MemLabelId label, ObjectCreationMode mode) : Transform(label, mode)
    {
        SetLayoutPosition(Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    }

    // The animation binding lives from class registration to shutdown.
    static void InitializeClass();
    static void CleanupClass();

    // The transform's reset, then the layout defaults; the rectangle is marked for recomputation.
    void Reset() override;
    // Lays the rectangle out (with the dimension message unless the mode is a load or a plain
    // awake), folding pending moves first when the game object became active.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // On destruction of the component, "OnRectTransformRemoved" to its game object and every
    // descendant's.
    void Deactivate(DeactivateOperation operation) override;

    // --- layout values. Setters fold pending moves first; a value equal to the stored one within
    // 10 units in the last place changes nothing and returns false; otherwise the value is stored,
    // the rectangle laid out again with messages, and the result is true. ---
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Folds pending moves first.
    Vector2f GetAnchoredPosition();
    bool SetAnchorMin(const Vector2f& value);
    bool SetAnchorMax(const Vector2f& value);
    bool SetAnchoredPosition(const Vector2f& value);
    bool SetSizeDelta(const Vector2f& value);
    bool SetPivot(const Vector2f& value);
    // A layout group's placement of one child along one axis (0 x, 1 y) in one call: both anchors at
    // the parent's top-left corner, the size on the axis, then the anchored position that puts the
    // rectangle's top-left corner `position` from the parent's along the axis (x to the right, y
    // downwards), the size scaled by `scaleFactor`. Each value goes through its own setter in that
    // order, so folds, comparisons and messages are those of the four separate sets.
    void SetLayoutAlongAxis(int32_t axis, float position, float size, float scaleFactor);
    // One child's placement in a layout group's run of them: SetLayoutAlongAxis's values.
    struct AxisPlacement
    {
        RectTransform* rect;
        float position;
        float size;
        float scaleFactor;
    };
    // A layout group's placements along one axis in one call: SetLayoutAlongAxis on each in order, with
    // its folds, stores and messages, up to and including the first placement that sent a message (other
    // code ran then, and may have changed what the later placements were computed from, or destroyed
    // their rectangles); returns how many were placed. Between placements that sent nothing no other
    // code runs, so a parent found without pending moves is not asked again for the next child.
    // `foldedParent`, when not null, is a rectangle whose subtree the caller folded (GetRect) with no
    // other code run since: its children have nothing to fold until the first message, and are not asked.
    // `endedByMessage`, when not null, tells whether the last placement handled sent a message (so a
    // caller handing a long run over in parts goes on only while it is false).
    static size_t SetLayoutAlongAxis(int32_t axis, const AxisPlacement* placements, size_t count,
                                     const RectTransform* foldedParent, bool* endedByMessage = nullptr);
    // Grows at every change of any rectangle's layout values (anchors, anchored position, size delta,
    // pivot), whatever made it (a setter, a fold, a load, a reset, a run): values placed earlier are
    // what the rectangles hold while it stands.
    static uint64_t GetLayoutValueChanges() { return s_LayoutValueChanges; }
    // The part of GetLayoutValueChanges made by the placements of runs themselves (the outermost
    // SetLayoutAlongAxis with a list, not the folds it runs, nor the code its messages run): a caller
    // that placed runs tells from the two counts whether anything else changed a layout value meanwhile.
    static uint64_t GetRunPlacementChanges() { return s_RunPlacementChanges; }
    // The rectangle in the transform's own space, after folding and recomputing when needed.
    Rectf GetRect();
    bool IsRectDirty() const { return m_RectDirty; }

    // --- the layout ---
    // Recomputes this rectangle (or takes `overrideRect`); when it changed, the child rectangle
    // transforms follow, then this game object hears "OnRectTransformDimensionsChange" (with
    // sendMessage). An unchanged rectangle visits no child and sends nothing.
    void UpdateRectRecursive(bool sendMessage, const Rectf* overrideRect = nullptr);
    // The anchored position that puts the pivot at the current local position.
    void UpdateAnchoredPositionFromLocalPosition(bool notify);
    // Folds the moves of this transform's changed subtree (from its topmost moved rectangle-transform
    // ancestor) into their anchored positions. Nothing while a layout operation is already running.
    void ApplyPendingPositionChanges(bool notify);
    // Folds the moves of every rectangle transform: the frame's late layout step.
    static void UpdateAllPendingPositions();
    // Lays out the rectangles of transforms whose parent changed (the hierarchy change callback).
    static void OnParentChanged(Transform* const* transforms, size_t count);
    // --- re-parenting with the world position kept ---
    struct WorldPlacement
    {
        Vector2f size;          // of the rectangle
        Vector3f worldPosition; // of the pivot
    };
    // The rectangle's size and the pivot's world position, after folding.
    WorldPlacement CaptureWorldPlacement();
    // After a move: the size delta gives the rectangle the recorded size again, and the anchored
    // position puts the pivot back at the recorded world position; then the layout runs.
    void ApplyWorldPlacement(const Vector3f& worldPosition, const Vector2f& size, bool sendMessage);
    // The transform's hooks around a re-parenting that keeps world values: capture before the move,
    // apply (with the dimension message) after it.
    void RecordWorldPlacement() override { m_RecordedPlacement = CaptureWorldPlacement(); }
    void RestoreWorldPlacement() override
    {
        ApplyWorldPlacement(m_RecordedPlacement.worldPosition, m_RecordedPlacement.size, true);
    }

    // A move made before a re-parenting that keeps local values is folded under the old parent, so
    // the anchored position it gave is what the new parent lays out.
    void SettleLocalValues() override { ApplyPendingPositionChanges(true); }

    // The script side's reapply hook for layout-driven properties; skipped while no scripting
    // manager exists.
    void SendReapplyDrivenProperties();

    // --- replacement of a plain transform by a rectangle transform ---
    // Stores the anchored position without any update (the replaced transform's local x and y).
    void SetAnchoredPositionRaw(float x, float y)
    {
        m_AnchoredPosition = Vector2f(x, y);
        ++s_LayoutValueChanges;
        StampLayout();
    }
    // After this rectangle transform replaced the game object's transform (which stored the replaced
    // transform's local x and y with SetAnchoredPositionRaw first): the other layout values take
    // their defaults, the rectangle is marked for recomputation and fitted to a sprite renderer.
    void OnReplacedTransform() override;
    // Sizes the rectangle to the game object's sprite; this build has no sprite renderer, so there is
    // never one to fit.
    void FitToSpriteRenderer();

    // --- driven properties: the canvas layer's bookkeeping, empty in this engine ---
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenByObject(Object*) {}
    void SetDrivenProperties(uint32_t) {}

protected:
    ~RectTransform() override;

private:
    struct Corners
    {
        Vector2f min;
        Vector2f max;
    };
    // The anchors' reference corners in the parent's rectangle ((0, 0) without a rectangle parent).
    Corners GetAnchorCorners();
    Vector2f GetPivotPositionInParent(const Corners& corners) const;
    // Size of the rectangle the current values lay out (before any recomputation is stored).
    Vector2f GetLaidOutSize(const Corners& corners) const;
    // Recomputes the local position and the rectangle; bit 1: position moved, bit 2: rectangle changed.
    uint32_t UpdateRect();
    void PlaceLocalXY(const Vector2f& xy);
    // The stores of SetLayoutAlongAxis after its first fold; `countAsRun`: the outermost run's own
    // (GetRunPlacementChanges).
    void StoreLayoutAlongAxis(int32_t axis, float position, float size, float scaleFactor, bool countAsRun);
    // A run's placements that at most move their rectangles, from the first on while each does, made
    // straight into their fields and slots: a child of `parent` (whose rectangle is current) in the first
    // one's hierarchy, whose anchors and size already hold the placement's, whose rectangle is current
    // and which has nothing to fold (no pending move, and no child unless the parent's subtree was read
    // without one: `subtreeSettled`). Then what StoreLayoutAlongAxis would do is the anchored position's
    // store and the local position's, with the slot marked as SetLocalPosition marks it; the hierarchy
    // is left for the caller to queue once (`toQueue`; set to another hierarchy, nothing is handled).
    // Returns how many were handled; the placement it stopped at is unchanged, for the caller to make
    // the usual way. `countAsRun`: the outermost run's own stores (GetRunPlacementChanges).
    // One instance for each axis (0 x, 1 y).
    template <int32_t Axis>
    static size_t MoveAlongAxisInPlace(const AxisPlacement* placements, size_t count, RectTransform& parent,
                                       bool subtreeSettled, bool countAsRun, TransformHierarchy*& toQueue);
    // What MoveAlongAxisInPlace found for this rectangle's children, kept for its next run along each
    // axis (RectTransformInPlaceMoves.cpp); made at the first run, owned here (kMemTransform).
    struct InPlaceMoves;
    InPlaceMoves& GetInPlaceMoves();
    // ApplyPendingPositionChanges's fold of the subtree from `top`, its topmost moved rectangle.
    void FoldPendingFrom(RectTransform& top, bool notify);
    // Whether any rectangle transform of the subtree from this one may hold a pending move: read side
    // by side from the hierarchy's slots alone (local positions and the laid-out positions beside them),
    // with no walk of the child lists and no owner touched. True also where the slots cannot answer (no
    // hierarchy, a slot without its owner), so that the fold looks itself.
    // Answered without the read while no marking the watch counts, no slot change and no child list
    // change was made since it last found none (Transform::GetPendingMoveWatchedChanges).
    bool SubtreeMayHavePendingMove();
    // The read itself; `unwatched` when a rectangle's slot of it does not follow the watch.
    bool ReadSubtreeForPendingMove(const TransformAccess& access, bool& unwatched);
    bool HasPendingMove();
    // The local position as the layout last placed or read it (another value is a pending move), in the
    // transform's layout position and beside its slot.
    void SetLaidOutPosition(const Vector3f& position)
    {
        SetLayoutPosition(Vector4f(position.x, position.y, position.z, 1.0f));
        StampLayout();
    }
    // Every change of this rectangle's layout values, rectangle, dirty mark or laid-out position takes a
    // new stamp, so that what a run kept from its values (InPlaceMoves) is known current while the stamp
    // is older than the keeping. Kept beside the slot (TransformHierarchy::layoutStamp), where the run
    // reads it with the slot's positions: what it kept holds only while no slot changed, so a rectangle
    // without a slot needs none.
    void StampLayout()
    {
        const uint64_t stamp = ++s_LayoutStamps;
        const TransformAccess slot = GetTransformAccessUnsynced();
        if (slot.hierarchy != nullptr)
            slot.hierarchy->layoutStamp[slot.index] = stamp;
    }
    bool SetLayoutValue(Vector2f& field, const Vector2f& value);
    // The set after the fold: compare, store, lay out with messages.
    bool StoreLayoutValue(Vector2f& field, Vector2f value);

    static inline uint64_t s_LayoutValueChanges = 0;
    static inline uint64_t s_RunPlacementChanges = 0;
    static inline uint64_t s_LayoutStamps = 0;

    Rectf m_Rect;
    Vector2f m_AnchorMin = Vector2f(0.5f, 0.5f);
    Vector2f m_AnchorMax = Vector2f(0.5f, 0.5f);
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta = Vector2f(100.0f, 100.0f);
    Vector2f m_Pivot = Vector2f(0.5f, 0.5f);
    bool m_UpdatingFromLoad = false;
    bool m_RectDirty = true;
    WorldPlacement m_RecordedPlacement; // between the two world-placement hooks of a re-parenting
    InPlaceMoves* m_InPlaceMoves = nullptr;
    // The sum of the pending-move watch's count and the counts of slot and child list changes (each
    // only grows, so the sum stands only while all three do), plus 1, when the subtree was last read
    // without a pending move; 0 when it was not. A change of this slot's hierarchy is a slot change.
    uint64_t m_SettledAt = 0;
};

// Equal as numbers, or of the same sign with bit patterns at most `maxUlps` apart.
bool CompareApproximatelyUlps(float a, float b, int32_t maxUlps = 10);
