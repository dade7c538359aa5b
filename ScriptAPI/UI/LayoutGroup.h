#pragma once
// The canvas UI's layout groups: components that report the sizes their child rectangles need and then
// size and place those children, run by the layout rebuild's four passes. Positions are measured inside
// the group's rectangle from its top-left corner, x to the right and y downwards. The line groups place
// children one after the other along x or y and share out surplus space by the children's flexible
// sizes; the grid places equal cells row by row or column by column. Main thread.
#include "ScriptAPI/Core/FontStyle.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/LayoutComponents.h"
#include "ScriptAPI/UI/LayoutUtility.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"

#include <array>
#include <cstdint>
#include <vector>

namespace QuarnEngine::UI
{
class LayoutElement;

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup, public ILayoutController
{
    SCRIPT_CLASS(LayoutGroup, UIBehaviour)

public:
    void Ctor();

    ScriptRuntime::Ref<RectOffset> get_padding() { return m_Padding; }
    void set_padding(ScriptRuntime::Ref<RectOffset> value);
    TextAnchor get_childAlignment() { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value) { SetAndMarkDirty(*this, m_ChildAlignment, value); }
    ScriptRuntime::Ref<RectTransform> get_rectTransform();
    ScriptRuntime::Ref<System::Collections::Generic::List<RectTransform>> get_rectChildren() { return m_RectChildren; }

    // Rebuilds the list of children the group lays out: active rect children that are not ignored.
    void CalculateLayoutInputHorizontal() override;
    float get_minWidth() override { return m_TotalMinSize.x; }
    float get_preferredWidth() override { return m_TotalPreferredSize.x; }
    float get_flexibleWidth() override { return m_TotalFlexibleSize.x; }
    float get_minHeight() override { return m_TotalMinSize.y; }
    float get_preferredHeight() override { return m_TotalPreferredSize.y; }
    float get_flexibleHeight() override { return m_TotalFlexibleSize.y; }
    int32_t get_layoutPriority() override { return 0; }

    // Marks the layout; while the registry rebuilds layout, one frame later.
    SCRIPT_HIDDEN void SetDirty();

protected:
    float GetTotalMinSize(int32_t axis) { return m_TotalMinSize.get_Item(axis); }
    float GetTotalPreferredSize(int32_t axis) { return m_TotalPreferredSize.get_Item(axis); }
    float GetTotalFlexibleSize(int32_t axis) { return m_TotalFlexibleSize.get_Item(axis); }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    // 0 left or top, 0.5 centre, 1 right or bottom.
    float GetAlignmentOnAxis(int32_t axis);
    // Where a block of the given size (padding excluded) starts along the axis.
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    // Puts the child's top-left corner at the position from the group's top-left corner; without a size
    // the child keeps its own size delta on the axis.
    void SetChildAlongAxis(ScriptRuntime::Ref<RectTransform> rect, int32_t axis, float pos);
    void SetChildAlongAxis(ScriptRuntime::Ref<RectTransform> rect, int32_t axis, float pos, float size);
    void SetChildAlongAxisWithScale(ScriptRuntime::Ref<RectTransform> rect, int32_t axis, float pos, float scaleFactor);
    void SetChildAlongAxisWithScale(ScriptRuntime::Ref<RectTransform> rect, int32_t axis, float pos, float size,
                                    float scaleFactor);
    bool get_isRootLayoutGroup();
    // Padding sums and edges, read from the native offset (a missing offset counts as zero).
    SCRIPT_HIDDEN int32_t PaddingAlong(int32_t axis);
    SCRIPT_HIDDEN int32_t PaddingStart(int32_t axis);
    // The start offset in a rectangle of the given length: reading the group's rectangle settles every
    // pending rectangle change below the canvas, so a pass reads it once.
    SCRIPT_HIDDEN float StartOffsetIn(int32_t axis, float requiredSpaceWithoutPadding, float available);
    // The layout components kept for the child at the index of the children list, while they are
    // current and the list still holds that child there; else null (ask LayoutUtility).
    SCRIPT_HIDDEN const LayoutComponentList* KeptComponentsOf(int32_t index, const ScriptRuntime::Ref<RectTransform>& child);
    // The child's sizes along the axis as LayoutUtility::GetLayoutSizes reports them, for the child at
    // the index of the children list: a child of stated sizes only is read again only after one of its
    // elements changed (LayoutAxisSizes).
    SCRIPT_HIDDEN void ElementSizesOf(int32_t index, const ScriptRuntime::Ref<RectTransform>& child, int32_t axis,
                                      float& min, float& preferred, float& flexible);
    // Inside a rebuild, the kept sizes along the axis of every child of the children list, in its order,
    // when each entry answers ElementSizesOf now without being read again (the list holds the children
    // it was made with, every child is of stated sizes only, no element changed since each was read);
    // else null. `listChecked`: ChildrenAllStated answered true just before, with no other code run since.
    SCRIPT_HIDDEN const LayoutAxisSizes::Sizes* CurrentKeptSizes(int32_t axis, bool listChecked = false);
    // After every child of the children list was asked for its sizes along the axis: CurrentKeptSizes
    // answers the entries from now on, until an element changes.
    SCRIPT_HIDDEN void NoteEveryChildAsked(int32_t axis);
    // The children list holds the children it was made with, all of stated sizes only, with their kept
    // components still current: their size questions run no other code.
    SCRIPT_HIDDEN bool ChildrenAllStated();
    // The children list holds m_ChildRects, in their order: compared item by item once, then answered
    // from the list's version and items array while they stand (every change of the list moves its
    // version).
    SCRIPT_HIDDEN bool ListHoldsChildRects();
    // What a placement pass reads for each child besides its sizes (the group's values and the counts of
    // the changes that reach the kept sizes): while it stays equal, placements computed earlier in the
    // pass are what the pass would compute again.
    struct PlacementInputs
    {
        uint64_t statedSizeChanges = 0;
        uint64_t generation = 0;
        float spacing = 0.0f;
        int32_t paddingAlong = 0;
        int32_t paddingStart = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool useScale = false;
        bool operator==(const PlacementInputs&) const = default;
    };
    // What identifies the kept sizes' values along the axis and the children list they are kept for:
    // while both counts stand, so do the values of the entries of the list's children.
    SCRIPT_HIDDEN uint64_t KeptSizeValueChanges(int32_t axis) const
    {
        return (axis == 0 ? m_KeptWidths : m_KeptHeights).valueChanges;
    }
    SCRIPT_HIDDEN uint64_t ChildListMakings() const { return m_ChildListMakings; }
    // Equal but for the count of stated size changes: with the kept sizes current (CurrentKeptSizes),
    // their values tell what those changes reached.
    SCRIPT_HIDDEN static bool SameApartFromSizes(const PlacementInputs& a, const PlacementInputs& b);
    // `spacing` and `useScale` point at the group's own fields, when it has them.
    SCRIPT_HIDDEN PlacementInputs CurrentPlacementInputs(int32_t axis, const float* spacing, const bool* useScale);
    // How a placement pass computes one child's placement of stated sizes: `measure` gives it from the
    // child's sizes (kept, or null: ask ElementSizesOf) and the placement before it (null for the first
    // child of the list).
    using MeasurePlacement = void (*)(void* context, LayoutGroup& group, int32_t index,
                                      const ScriptRuntime::Ref<RectTransform>& child,
                                      const LayoutAxisSizes::Sizes* kept, const RectTransform::AxisPlacement* before,
                                      RectTransform::AxisPlacement& placement);
    // The same for `count` children at once from their kept sizes and rectangles (side by side, in the
    // list's order), each after the one before; `before` is the placement before the first, or null.
    using MeasureRun = void (*)(void* context, LayoutGroup& group, const LayoutAxisSizes::Sizes* kept,
                                const RectTransform* const* rects, const RectTransform::AxisPlacement* before,
                                RectTransform::AxisPlacement* placements, int32_t count);
    // The bits of what `measureRun` reads from its context (besides the placement inputs and the kept
    // sizes): equal bits, equal placements.
    using MeasuredFrom = std::array<uint32_t, 5>;
    struct StatedPlacement
    {
        MeasurePlacement measure = nullptr;
        MeasureRun measureRun = nullptr;
        void* context = nullptr;
        const float* spacing = nullptr;
        const bool* useScale = nullptr;
        // The caller read the group's rectangle just before, with no other code run since.
        bool subtreeFolded = false;
        MeasuredFrom measuredFrom{};
    };
    // Computes and places the children of the children list from `from` on in native batches
    // (RectTransform::SetLayoutAlongAxis with a list), while every child is of stated sizes and the axis
    // is not scaled. A batch that stopped after a message goes on with its placements while the inputs
    // and the list are unchanged; otherwise the rest is computed again. Returns the index of the first
    // child not placed, which the caller places one by one; `last` is the placement before it, when that
    // index is above `from`.
    SCRIPT_HIDDEN int32_t PlaceStatedChildren(int32_t axis, const StatedPlacement& how, int32_t from,
                                              RectTransform::AxisPlacement& last);
    SCRIPT_HIDDEN int32_t PlaceStatedBatches(int32_t axis, const StatedPlacement& how, int32_t from,
                                             RectTransform::AxisPlacement& last);

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;
    void OnRectTransformDimensionsChange() override;
    virtual void OnTransformChildrenChanged();

    ScriptRuntime::Ref<RectOffset> m_Padding;
    SCRIPT_ATTR(SerializeField) TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;

private:
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::IEnumerator> DelayedSetDirty();

    ScriptRuntime::Ref<RectTransform> m_Rect;
    Vector2 m_TotalMinSize{0.0f, 0.0f};
    Vector2 m_TotalPreferredSize{0.0f, 0.0f};
    Vector2 m_TotalFlexibleSize{0.0f, 0.0f};
    ScriptRuntime::Ref<System::Collections::Generic::List<RectTransform>> m_RectChildren;
    // The rebuild's nodes of the children list's entries, in its order, made with it.
    SCRIPT_HIDDEN std::vector<LayoutNode*> m_ChildNodes;
    // Their rectangles, side by side: each size question compares its child with the entry.
    SCRIPT_HIDDEN std::vector<const RectTransform*> m_ChildRects;
    SCRIPT_HIDDEN uint64_t m_ChildNodesGeneration = 0;
    // Grows whenever the list is made of other nodes than before (or under another generation).
    SCRIPT_HIDDEN uint64_t m_ChildListMakings = 0;
    SCRIPT_HIDDEN LayoutAxisSizes m_KeptWidths;
    SCRIPT_HIDDEN LayoutAxisSizes m_KeptHeights;
    // Every child of the list was of stated sizes only when it was made.
    SCRIPT_HIDDEN bool m_ChildrenAllStated = false;
    // The children list's version and items array when it was last found to hold m_ChildRects.
    struct ListMatch
    {
        int32_t version = 0;
        const void* items = nullptr;
        bool valid = false;
    };
    SCRIPT_HIDDEN ListMatch m_ListMatch;
    // The layout elements of the children of stated sizes, each beside its child's index in the list,
    // sorted by element: which entries of kept sizes a changed element reaches.
    struct ChildElement
    {
        const LayoutElement* element;
        int32_t index;
    };
    SCRIPT_HIDDEN std::vector<ChildElement> m_ChildElements;
    // The nodes of the list made before, while the list is made again.
    SCRIPT_HIDDEN std::vector<LayoutNode*> m_PreviousChildNodes;
    // A placement pass's batch, reused from pass to pass.
    SCRIPT_HIDDEN std::vector<RectTransform::AxisPlacement> m_Placements;
    // The last pass along an axis that placed the whole list from one computation, in runs.
    // When `fromKept`, the placements were measured by a run from the kept sizes alone, with these
    // inputs, context bits, count of the kept sizes' value changes and of the list's makings: while all
    // stand, measuring again gives the same placements.
    struct PlacedPass
    {
        bool valid = false;
        std::vector<RectTransform::AxisPlacement> placements;
        bool fromKept = false;
        PlacementInputs inputs;
        MeasuredFrom measuredFrom{};
        uint64_t sizesChanges = 0;
        uint64_t listMakings = 0;
    };
    // The passes' placements while the children hold them: `chained` while no layout value of any
    // rectangle changed but by this group's runs since the first of them (RectLayoutChanges), the count
    // of all changes standing at `changesAfter` since the last one ended.
    struct PlacedPasses
    {
        PlacedPass byAxis[2];
        bool chained = false;
        uint64_t changesAfter = 0;
        void Forget()
        {
            byAxis[0].valid = false;
            byAxis[1].valid = false;
        }
    };
    SCRIPT_HIDDEN PlacedPasses m_PlacedPasses;
    SCRIPT_HIDDEN bool m_PlacingBatches = false;
    // What the children list was made from, so that the next rebuild keeps it without asking every
    // child whether it is active and ignored: the group's node and its children (the nodes' generation,
    // the count of child list changes), the count of activity changes, and each child's ignore answer
    // with the stated-size count it was read at. Made only where every ignorer asked is a plain layout
    // element (its switch changes only with its dirtying calls, which the count and
    // LayoutElement::ChangedAt name).
    struct KeptList
    {
        static constexpr uint8_t kNotAsked = 0; // left out first: no rectangle, or inactive
        static constexpr uint8_t kIgnored = 1;
        static constexpr uint8_t kLaidOut = 2;
        bool valid = false;
        const LayoutNode* node = nullptr;
        uint64_t generation = 0;
        uint64_t childListChanges = 0;
        uint64_t activityChanges = 0;
        uint64_t statedSizeChanges = 0;
        // By the node's child index.
        std::vector<uint8_t> ignored;
        // The elements of every child of stated sizes only, beside its index among the node's children,
        // sorted by element.
        std::vector<ChildElement> elements;
    };
    SCRIPT_HIDDEN KeptList m_KeptList;
    // The kept list still holds what making it again would (the counts stand, or only elements whose
    // ignore answers stand made dirtying calls since), and the children list holds it.
    SCRIPT_HIDDEN bool KeptListStands(const LayoutNode* node);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup
{
    SCRIPT_CLASS(HorizontalOrVerticalLayoutGroup, LayoutGroup)

public:
    float get_spacing() { return m_Spacing; }
    void set_spacing(float value) { SetAndMarkDirty(*this, m_Spacing, value); }
    bool get_childForceExpandWidth() { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetAndMarkDirty(*this, m_ChildForceExpandWidth, value); }
    bool get_childForceExpandHeight() { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetAndMarkDirty(*this, m_ChildForceExpandHeight, value); }
    bool get_childControlWidth() { return m_ChildControlWidth; }
    void set_childControlWidth(bool value) { SetAndMarkDirty(*this, m_ChildControlWidth, value); }
    bool get_childControlHeight() { return m_ChildControlHeight; }
    void set_childControlHeight(bool value) { SetAndMarkDirty(*this, m_ChildControlHeight, value); }
    bool get_childScaleWidth() { return m_ChildScaleWidth; }
    void set_childScaleWidth(bool value) { SetAndMarkDirty(*this, m_ChildScaleWidth, value); }
    bool get_childScaleHeight() { return m_ChildScaleHeight; }
    void set_childScaleHeight(bool value) { SetAndMarkDirty(*this, m_ChildScaleHeight, value); }

protected:
    // The totals along the axis: summed along the main axis, the largest across it.
    void CalcAlongAxis(int32_t axis, bool isVertical);
    void SetChildrenAlongAxis(int32_t axis, bool isVertical);
    // Own sizes when the group controls the size, else the size delta; force expand raises flexible to 1.
    void GetChildSizes(ScriptRuntime::Ref<RectTransform> child, int32_t axis, bool controlSize, bool childForceExpand,
                       float& min, float& preferred, float& flexible);
    // The same for the child at the index of the children list (LayoutGroup::ElementSizesOf).
    SCRIPT_HIDDEN void ChildSizesAt(int32_t index, const ScriptRuntime::Ref<RectTransform>& child, int32_t axis,
                                    bool controlSize, bool childForceExpand, float& min, float& preferred,
                                    float& flexible);

    SCRIPT_ATTR(SerializeField) float m_Spacing = 0.0f;
    SCRIPT_ATTR(SerializeField) bool m_ChildForceExpandWidth = true;
    SCRIPT_ATTR(SerializeField) bool m_ChildForceExpandHeight = true;
    SCRIPT_ATTR(SerializeField) bool m_ChildControlWidth = true;
    SCRIPT_ATTR(SerializeField) bool m_ChildControlHeight = true;
    SCRIPT_ATTR(SerializeField) bool m_ChildScaleWidth = false;
    SCRIPT_ATTR(SerializeField) bool m_ChildScaleHeight = false;

private:
    SCRIPT_HIDDEN bool ControlSize(int32_t axis) { return axis == 0 ? m_ChildControlWidth : m_ChildControlHeight; }
    SCRIPT_HIDDEN bool ForceExpand(int32_t axis) { return axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight; }
    SCRIPT_HIDDEN bool UseScale(int32_t axis) { return axis == 0 ? m_ChildScaleWidth : m_ChildScaleHeight; }
    SCRIPT_HIDDEN float ScaleOf(const ScriptRuntime::Ref<RectTransform>& child, int32_t axis);
    // ChildSizesAt with the size controlled, from the kept sizes when given.
    SCRIPT_HIDDEN void StatedSizesAt(const LayoutAxisSizes::Sizes* kept, int32_t index,
                                     const ScriptRuntime::Ref<RectTransform>& child, int32_t axis,
                                     bool childForceExpand, float& min, float& preferred, float& flexible);
    struct AcrossPlacement;
    struct AlongPlacement;
    // The totals CalcAlongAxis summed from the kept sizes alone, with what it summed them from (the
    // kept sizes' counts, the children, the padding's and spacing's bits, the expansion and the
    // direction): while all of it stands, summing again gives the same totals.
    struct SummedSizes
    {
        bool valid = false;
        uint64_t sizesChanges = 0;
        uint64_t listMakings = 0;
        int32_t count = 0;
        uint32_t padding = 0;
        uint32_t spacing = 0;
        bool forceExpand = false;
        bool alongOtherAxis = false;
        float min = 0.0f;
        float preferred = 0.0f;
        float flexible = 0.0f;
        bool SummedFrom(const SummedSizes& other) const
        {
            return valid && other.sizesChanges == sizesChanges && other.listMakings == listMakings &&
                   other.count == count && other.padding == padding && other.spacing == spacing &&
                   other.forceExpand == forceExpand && other.alongOtherAxis == alongOtherAxis;
        }
    };
    SCRIPT_HIDDEN SummedSizes m_SummedWidths;
    SCRIPT_HIDDEN SummedSizes m_SummedHeights;
    // A child's size across the group's axis: its preferred size, or all of the inner size when it is
    // flexible, within the inner size and never below its minimum.
    SCRIPT_HIDDEN static float RequiredSpaceAcross(float min, float preferred, float flexible, float size,
                                                   float innerSize);
    SCRIPT_HIDDEN static void MeasureAcross(void* context, LayoutGroup& group, int32_t index,
                                            const ScriptRuntime::Ref<RectTransform>& child,
                                            const LayoutAxisSizes::Sizes* kept,
                                            const RectTransform::AxisPlacement* before,
                                            RectTransform::AxisPlacement& placement);
    SCRIPT_HIDDEN static void MeasureAlong(void* context, LayoutGroup& group, int32_t index,
                                           const ScriptRuntime::Ref<RectTransform>& child,
                                           const LayoutAxisSizes::Sizes* kept,
                                           const RectTransform::AxisPlacement* before,
                                           RectTransform::AxisPlacement& placement);
    SCRIPT_HIDDEN static void MeasureAcrossRun(void* context, LayoutGroup& group, const LayoutAxisSizes::Sizes* kept,
                                               const RectTransform* const* rects,
                                               const RectTransform::AxisPlacement* before,
                                               RectTransform::AxisPlacement* placements, int32_t count);
    SCRIPT_HIDDEN static void MeasureAlongRun(void* context, LayoutGroup& group, const LayoutAxisSizes::Sizes* kept,
                                              const RectTransform* const* rects,
                                              const RectTransform::AxisPlacement* before,
                                              RectTransform::AxisPlacement* placements, int32_t count);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
    SCRIPT_CLASS(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)

public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
    SCRIPT_CLASS(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)

public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

class GridLayoutGroup : public LayoutGroup
{
    SCRIPT_CLASS(GridLayoutGroup, LayoutGroup)

public:
    enum class Corner : int32_t
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    enum class Constraint : int32_t
    {
        Flexible = 0,
        FixedColumnCount = 1,
        FixedRowCount = 2,
    };

    Corner get_startCorner() { return m_StartCorner; }
    void set_startCorner(Corner value) { SetAndMarkDirty(*this, m_StartCorner, value); }
    Axis get_startAxis() { return m_StartAxis; }
    void set_startAxis(Axis value) { SetAndMarkDirty(*this, m_StartAxis, value); }
    Vector2 get_cellSize() { return m_CellSize; }
    void set_cellSize(Vector2 value) { SetAndMarkDirty(*this, m_CellSize, value); }
    Vector2 get_spacing() { return m_Spacing; }
    void set_spacing(Vector2 value) { SetAndMarkDirty(*this, m_Spacing, value); }
    Constraint get_constraint() { return m_Constraint; }
    void set_constraint(Constraint value) { SetAndMarkDirty(*this, m_Constraint, value); }
    int32_t get_constraintCount() { return m_ConstraintCount; }
    // Never below 1.
    void set_constraintCount(int32_t value);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

private:
    // Cells that fit along the axis in the length, at least 1; every cell when a cell takes no room.
    SCRIPT_HIDDEN int32_t CellsThatFit(int32_t axis, float length);
    // Axis 0 sizes the cells; axis 1 positions them along both axes.
    SCRIPT_HIDDEN void SetCellsAlongAxis(int32_t axis);

    SCRIPT_ATTR(SerializeField) Corner m_StartCorner = Corner::UpperLeft;
    SCRIPT_ATTR(SerializeField) Axis m_StartAxis = Axis::Horizontal;
    SCRIPT_ATTR(SerializeField) Vector2 m_CellSize{100.0f, 100.0f};
    SCRIPT_ATTR(SerializeField) Vector2 m_Spacing{0.0f, 0.0f};
    SCRIPT_ATTR(SerializeField) Constraint m_Constraint = Constraint::Flexible;
    SCRIPT_ATTR(SerializeField) int32_t m_ConstraintCount = 2;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::GridLayoutGroup::Corner)
SCRIPT_ENUM(QuarnEngine::UI::GridLayoutGroup::Axis)
SCRIPT_ENUM(QuarnEngine::UI::GridLayoutGroup::Constraint)
