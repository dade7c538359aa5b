// The horizontal and vertical layout groups: children's sizes along and across the group's axis, the
// group's totals and the children's placement.
#include "ScriptAPI/UI/LayoutGroup.h"
#include "ScriptAPI/UI/LayoutGroupInternal.h"

#include <algorithm>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

// Gives 1 when scaling is off for the axis, so callers can multiply by the result without testing
// the flag.
float HorizontalOrVerticalLayoutGroup::ScaleOf(const Ref<RectTransform>& child, int32_t axis)
{
    return UseScale(axis) ? LayoutGroupDetail::ScaleComponent(child, axis) : 1.0f;
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(Ref<RectTransform> child, int32_t axis, bool controlSize,
                                                    bool childForceExpand, float& min, float& preferred,
                                                    float& flexible)
{
    // An index of -1 marks a child that was handed in without its place in the child list.
    ChildSizesAt(-1, child, axis, controlSize, childForceExpand, min, preferred, flexible);
}

// A controlled child is asked for its sizes through ElementSizesOf. An uncontrolled one keeps its
// own size: a sizeDelta of 80 gives a minimum and preferred size of 80 and no flexibility. Forced
// expansion then applies to both cases, raising a flexible size of 0 to 1 but leaving 3 as it is.
void HorizontalOrVerticalLayoutGroup::ChildSizesAt(int32_t index, const Ref<RectTransform>& child, int32_t axis,
                                                   bool controlSize, bool childForceExpand, float& min,
                                                   float& preferred, float& flexible)
{
    if (controlSize)
        ElementSizesOf(index, child, axis, min, preferred, flexible);
    else
    {
        min = preferred = LayoutGroupDetail::Along(child->get_sizeDelta(), axis);
        flexible = 0.0f;
    }
    if (childForceExpand)
        flexible = std::max(flexible, 1.0f);
}

// Gives what ChildSizesAt gives for a controlled child, but takes the sizes from kept when it is
// not null. Forced expansion is applied here, after reading, so the kept sizes themselves stay
// without it.
void HorizontalOrVerticalLayoutGroup::StatedSizesAt(const LayoutAxisSizes::Sizes* kept, int32_t index,
                                                    const Ref<RectTransform>& child, int32_t axis,
                                                    bool childForceExpand, float& min, float& preferred,
                                                    float& flexible)
{
    if (kept != nullptr)
    {
        min = kept->min;
        preferred = kept->preferred;
        flexible = kept->flexible;
    }
    else
        ElementSizesOf(index, child, axis, min, preferred, flexible);
    if (childForceExpand)
        flexible = std::max(flexible, 1.0f);
}

// Along the group's own direction the children's sizes add up; across it the largest one counts.
// With padding 20, spacing 10 and minimums of 50 and 70, the total minimum is 20 + 60 + 80 - 10 =
// 150 along the direction and 20 + 70 = 90 across it.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float padding = static_cast<float>(PaddingAlong(axis));
    float totalMin = padding;
    float totalPreferred = padding;
    float totalFlexible = 0.0f;
    // True when axis runs across the group's direction: axis 0 of a vertical group or axis 1 of a
    // horizontal one.
    const bool alongOtherAxis = isVertical != (axis == 1);
    const Ref<System::Collections::Generic::List<RectTransform>>& children = get_rectChildren();
    // With every child's kept sizes current, no child is asked: the sizes are read side by side.
    const LayoutAxisSizes::Sizes* const kept = ControlSize(axis) ? CurrentKeptSizes(axis) : nullptr;
    // Unscaled, the kept sizes alone give the totals.
    const int32_t fromKept = kept != nullptr && !UseScale(axis) ? children->Count() : 0;
    // Either the whole list is summed here or none of it: fromKept is the full child count or 0.
    // In the first case the loop below starts at its end and does nothing.
    if (fromKept > 0)
    {
        SummedSizes& summed = axis == 0 ? m_SummedWidths : m_SummedHeights;
        // Gathers what the totals depend on. Padding and spacing go in as bits, so the comparison
        // is of exact values. An input added to the summing has to be added here too, or stale
        // totals would be reused.
        SummedSizes now{true,
                        KeptSizeValueChanges(axis),
                        ChildListMakings(),
                        fromKept,
                        LayoutGroupDetail::BitsOf(padding),
                        LayoutGroupDetail::BitsOf(m_Spacing),
                        ForceExpand(axis),
                        alongOtherAxis};
        if (summed.SummedFrom(now))
        {
            totalMin = summed.min;
            totalPreferred = summed.preferred;
            totalFlexible = summed.flexible;
        }
        else
        {
            const LayoutGroupDetail::KeptTotals totals = LayoutGroupDetail::SumKeptSizes(
                kept, fromKept, LayoutGroupDetail::KeptTotals{totalMin, totalPreferred, totalFlexible}, padding,
                m_Spacing, ForceExpand(axis), alongOtherAxis);
            totalMin = totals.min;
            totalPreferred = totals.preferred;
            totalFlexible = totals.flexible;
            // The stored totals still include the spacing after the last child, as the loop's
            // totals do; the steps after the loop trim both alike, on a reused sum as well.
            now.min = totalMin;
            now.preferred = totalPreferred;
            now.flexible = totalFlexible;
            summed = now;
        }
    }
    for (int32_t i = fromKept; i < children->Count(); ++i)
    {
        const Ref<RectTransform>& child = (*children)[i];
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
        if (kept != nullptr)
            StatedSizesAt(&kept[i], i, child, axis, ForceExpand(axis), min, preferred, flexible);
        else
            ChildSizesAt(i, child, axis, ControlSize(axis), ForceExpand(axis), min, preferred, flexible);
        // Scaling comes after forced expansion, so a child forced to a flexible size of 1 at scale
        // 0.5 counts as 0.5.
        if (UseScale(axis))
        {
            const float scale = LayoutGroupDetail::ScaleComponent(child, axis);
            min *= scale;
            preferred *= scale;
            flexible *= scale;
        }
        if (alongOtherAxis)
        {
            // Padding is added to each candidate because totalMin already starts at the padding;
            // the flexible total carries none.
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        }
        else
        {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    // Applies when the loop above went through ElementSizesOf for the whole list, which is not so
    // with kept sizes or with sizes the group doesn't control.
    if (kept == nullptr && ControlSize(axis))
        NoteEveryChildAsked(axis);
    // The sums add a spacing after each child, so the last one is taken off. An empty group added
    // none, and its totals stay at the bare padding.
    if (!alongOtherAxis && children->Count() > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // A child may state a minimum above its preferred size; SetChildrenAlongAxis relies on the
    // preferred total not being below the minimum when it interpolates between them.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// What the placement of one child of stated sizes reads besides its sizes, across the layout's axis
// (each child at its own start offset) and along it (each child after the one before).
struct HorizontalOrVerticalLayoutGroup::AcrossPlacement
{
    float size;
    // The size less the padding at both ends: the most a child takes unless its minimum is larger.
    float innerSize;
    int32_t axis;
    bool forceExpand;
};

// Start is used for the first child alone; later ones follow from the placement before them. The
// two factors are the same for all children: minMaxLerp picks a size between minimum and
// preferred, and itemFlexibleMultiplier is the extra length per unit of flexible size.
struct HorizontalOrVerticalLayoutGroup::AlongPlacement
{
    float start;
    float minMaxLerp;
    float itemFlexibleMultiplier;
    // A pointer to the group's spacing, not a copy. MeasureAlong reads it after getting each
    // child's sizes, so a change made meanwhile is seen; MeasureAlongRun reads it once per run.
    const float* spacing;
    int32_t axis;
    bool forceExpand;
};

// The one-by-one placements' arithmetic, operation for operation, with a scale factor of 1.
float HorizontalOrVerticalLayoutGroup::RequiredSpaceAcross(float min, float preferred, float flexible, float size,
                                                           float innerSize)
{
    // Raised to the minimum first, so a minimum above the maximum wins.
    const float maximum = flexible > 0.0f ? size : preferred;
    // With size 200 and innerSize 180, a child of minimum 50 and preferred 100 gets 100, or 180 if
    // it is flexible. A minimum of 190 gives 190, past the padding.
    return innerSize < min ? min : std::min(innerSize, maximum);
}

// Measures one child for PlaceStatedChildren. The context must be an AcrossPlacement, and kept may
// be null, in which case the child is asked. The placement before is ignored, since across the
// direction children don't depend on each other.
void HorizontalOrVerticalLayoutGroup::MeasureAcross(void* context, LayoutGroup& group, int32_t index,
                                                    const Ref<RectTransform>& child, const LayoutAxisSizes::Sizes* kept,
                                                    const RectTransform::AxisPlacement*,
                                                    RectTransform::AxisPlacement& placement)
{
    const AcrossPlacement& across = *static_cast<const AcrossPlacement*>(context);
    HorizontalOrVerticalLayoutGroup& self = static_cast<HorizontalOrVerticalLayoutGroup&>(group);
    float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
    self.StatedSizesAt(kept, index, child, across.axis, across.forceExpand, min, preferred, flexible);
    const float requiredSpace = RequiredSpaceAcross(min, preferred, flexible, across.size, across.innerSize);
    const float startOffset = self.StartOffsetIn(across.axis, requiredSpace, across.size);
    placement = RectTransform::AxisPlacement{child.Get(), startOffset, requiredSpace, 1.0f};
}

// Measures one child from the placement before it, so children have to be measured in list order.
// A child before at 10 with size 50, scale factor 1 and spacing 5 puts this one at 65. The context
// must be an AlongPlacement.
void HorizontalOrVerticalLayoutGroup::MeasureAlong(void* context, LayoutGroup& group, int32_t index,
                                                   const Ref<RectTransform>& child, const LayoutAxisSizes::Sizes* kept,
                                                   const RectTransform::AxisPlacement* before,
                                                   RectTransform::AxisPlacement& placement)
{
    const AlongPlacement& along = *static_cast<const AlongPlacement*>(context);
    HorizontalOrVerticalLayoutGroup& self = static_cast<HorizontalOrVerticalLayoutGroup&>(group);
    float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
    self.StatedSizesAt(kept, index, child, along.axis, along.forceExpand, min, preferred, flexible);
    // A minimum of 40 and a preferred size of 100 at a fraction of 0.5 give 70, before the
    // flexible share is added.
    float childSize = Mathf::Lerp(min, preferred, along.minMaxLerp);
    childSize += flexible * along.itemFlexibleMultiplier;
    const float pos =
        before == nullptr ? along.start : before->position + (before->size * before->scaleFactor + *along.spacing);
    placement = RectTransform::AxisPlacement{child.Get(), pos, childSize, 1.0f};
}

// Does the work of MeasureAcross for a run of children in one loop. Here kept must hold sizes for
// all count children, as none is asked, and that is why the group's padding and alignment can be
// read once up front.
void HorizontalOrVerticalLayoutGroup::MeasureAcrossRun(void* context, LayoutGroup& group,
                                                       const LayoutAxisSizes::Sizes* kept,
                                                       const RectTransform* const* rects,
                                                       const RectTransform::AxisPlacement*,
                                                       RectTransform::AxisPlacement* placements, int32_t count)
{
    const AcrossPlacement& across = *static_cast<const AcrossPlacement*>(context);
    HorizontalOrVerticalLayoutGroup& self = static_cast<HorizontalOrVerticalLayoutGroup&>(group);
    // StartOffsetIn's values, which no measuring changes.
    const float paddingAlong = static_cast<float>(self.PaddingAlong(across.axis));
    const float paddingStart = static_cast<float>(self.PaddingStart(across.axis));
    const float alignment = self.GetAlignmentOnAxis(across.axis);
    for (int32_t i = 0; i < count; ++i)
    {
        const float flexible = across.forceExpand ? std::max(kept[i].flexible, 1.0f) : kept[i].flexible;
        const float requiredSpace =
            RequiredSpaceAcross(kept[i].min, kept[i].preferred, flexible, across.size, across.innerSize);
        // With size 200, padding 10 at each end, a required space of 100 and an alignment of 0.5,
        // the surplus is 80 and the child starts at 10 + 40 = 50.
        const float surplus = across.size - (requiredSpace + paddingAlong);
        placements[i] = RectTransform::AxisPlacement{const_cast<RectTransform*>(rects[i]),
                                                     paddingStart + surplus * alignment, requiredSpace, 1.0f};
    }
}

// Does the work of MeasureAlong for a run, carrying position and extent from one child to the
// next. A null before means the run begins with the first child; otherwise it continues from that
// placement, so a list can be measured in several runs.
void HorizontalOrVerticalLayoutGroup::MeasureAlongRun(void* context, LayoutGroup&, const LayoutAxisSizes::Sizes* kept,
                                                      const RectTransform* const* rects,
                                                      const RectTransform::AxisPlacement* before,
                                                      RectTransform::AxisPlacement* placements, int32_t count)
{
    const AlongPlacement& along = *static_cast<const AlongPlacement*>(context);
    // An empty run has to leave here, because the first child's entries are read below without a
    // further check when before is null.
    if (count <= 0)
        return;
    const float spacing = *along.spacing;
    // Mathf::Lerp's arithmetic, its clamp of the constant fraction taken once.
    const float fraction = Mathf::Clamp01(along.minMaxLerp);
    const float multiplier = along.itemFlexibleMultiplier;
    // One loop for each value of the expansion, the first placement's start taken before it: the
    // placement before each is kept in registers.
    const auto measure = [&]<bool ForceExpand>()
    {
        const auto childSizeAt = [&](int32_t i)
        {
            const float flexible = ForceExpand ? std::max(kept[i].flexible, 1.0f) : kept[i].flexible;
            const float childSize = (kept[i].preferred - kept[i].min) * fraction + kept[i].min;
            return childSize + flexible * multiplier;
        };
        int32_t i = 0;
        float position;
        float extent;
        if (before == nullptr)
        {
            position = along.start;
            extent = childSizeAt(0);
            placements[0] = RectTransform::AxisPlacement{const_cast<RectTransform*>(rects[0]), position, extent, 1.0f};
            i = 1;
        }
        else
        {
            // The scale factor is folded in once here; the placements made in this run have a
            // factor of 1, so afterwards the extent is simply the child's size.
            position = before->position;
            extent = before->size * before->scaleFactor;
        }
        for (; i < count; ++i)
        {
            const float childSize = childSizeAt(i);
            // The parentheses repeat the grouping in MeasureAlong. Adding extent and spacing in
            // another order could round differently, and the two ways of measuring would no longer
            // agree.
            position = position + (extent + spacing);
            extent = childSize;
            placements[i] = RectTransform::AxisPlacement{const_cast<RectTransform*>(rects[i]), position, childSize, 1.0f};
        }
    };
    // ForceExpand can't be deduced from arguments, so the lambda's call operator is named with its
    // template argument.
    if (along.forceExpand)
        measure.template operator()<true>();
    else
        measure.template operator()<false>();
}

// Places the children on one axis, using the totals CalcAlongAxis stored, so those must be current
// for that axis. Across the direction each child is aligned by itself; along it the children share
// out the available size one after another.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const float size = LayoutGroupDetail::Along(get_rectTransform()->get_rect().get_size(), axis);
    const bool controlSize = ControlSize(axis);
    const bool forceExpand = ForceExpand(axis);
    const float alignment = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical != (axis == 1);
    const Ref<System::Collections::Generic::List<RectTransform>>& children = get_rectChildren();
    const bool* const useScale = axis == 0 ? &m_ChildScaleWidth : &m_ChildScaleHeight;
    // Children of stated sizes go to the rectangles in native batches (PlaceStatedChildren); the rest,
    // from the first child it leaves, one by one.
    RectTransform::AxisPlacement last{};
    if (alongOtherAxis)
    {
        const float innerSize = size - static_cast<float>(PaddingAlong(axis));
        int32_t first = 0;
        if (controlSize)
        {
            AcrossPlacement across{size, innerSize, axis, forceExpand};
            // Holds the bits of the values the measuring depends on besides the children's sizes;
            // the two places not needed across the direction are zero.
            const MeasuredFrom measuredFrom{LayoutGroupDetail::BitsOf(size), LayoutGroupDetail::BitsOf(innerSize),
                                            forceExpand ? 1u : 0u, 0u, 0u};
            // The result is the index of the first child still to be placed, where the loop below
            // takes over. With uncontrolled sizes it stays 0 and the loop places them all.
            first = PlaceStatedChildren(
                axis,
                StatedPlacement{&MeasureAcross, &MeasureAcrossRun, &across, nullptr, useScale, true, measuredFrom}, 0,
                last);
        }
        for (int32_t i = first; i < children->Count(); ++i)
        {
            const Ref<RectTransform>& child = (*children)[i];
            float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
            ChildSizesAt(i, child, axis, controlSize, forceExpand, min, preferred, flexible);
            const float scaleFactor = ScaleOf(child, axis);
            const float requiredSpace = RequiredSpaceAcross(min, preferred, flexible, size, innerSize);
            // The scaled size is what gets aligned: a child of 100 at scale 0.5 takes up 50.
            const float startOffset = StartOffsetIn(axis, requiredSpace * scaleFactor, size);
            // An uncontrolled child keeps its size and is moved within its space instead: with a
            // space of 180, a child of 100 and an alignment of 0.5, it shifts by 40.
            if (controlSize)
                LayoutGroupDetail::PlaceChild(child, axis, startOffset, requiredSpace, scaleFactor);
            else
                SetChildAlongAxisWithScale(
                    child, axis,
                    startOffset + (requiredSpace - LayoutGroupDetail::Along(child->get_sizeDelta(), axis)) * alignment,
                    scaleFactor);
        }
        return;
    }
    float pos = static_cast<float>(PaddingStart(axis));
    float itemFlexibleMultiplier = 0.0f;
    // Negative when the group is smaller than its preferred total; the children then shrink
    // towards their minimums through minMaxLerp.
    const float surplusSpace = size - GetTotalPreferredSize(axis);
    if (surplusSpace > 0.0f)
    {
        // With nothing flexible, the block of children is aligned as a whole; the padding is taken
        // out of the total because StartOffsetIn counts it again. Otherwise the surplus is divided
        // by flexible size: 100 left over a total of 4 gives 25 per unit.
        if (GetTotalFlexibleSize(axis) == 0.0f)
            pos = StartOffsetIn(axis, GetTotalPreferredSize(axis) - static_cast<float>(PaddingAlong(axis)), size);
        else if (GetTotalFlexibleSize(axis) > 0.0f)
            itemFlexibleMultiplier = surplusSpace / GetTotalFlexibleSize(axis);
    }
    // Stays 0 when both totals are equal, which also avoids dividing by zero. With totals of 100
    // and 200, a size of 150 gives 0.5.
    float minMaxLerp = 0.0f;
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp =
            Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    int32_t first = 0;
    if (controlSize)
    {
        AlongPlacement along{pos, minMaxLerp, itemFlexibleMultiplier, &m_Spacing, axis, forceExpand};
        // The spacing's bits too: the inputs compare it as a number, and -0 places as 0 does not.
        const MeasuredFrom measuredFrom{LayoutGroupDetail::BitsOf(pos), LayoutGroupDetail::BitsOf(minMaxLerp),
                                        LayoutGroupDetail::BitsOf(itemFlexibleMultiplier),
                                        LayoutGroupDetail::BitsOf(m_Spacing), forceExpand ? 1u : 0u};
        first = PlaceStatedChildren(
            axis, StatedPlacement{&MeasureAlong, &MeasureAlongRun, &along, &m_Spacing, useScale, true, measuredFrom}, 0,
            last);
        // Continues after the last placed child. When none was placed, last is still zeroed, and
        // using it would lose the starting offset.
        if (first > 0)
            pos = last.position + (last.size * last.scaleFactor + m_Spacing);
    }
    for (int32_t i = first; i < children->Count(); ++i)
    {
        const Ref<RectTransform>& child = (*children)[i];
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
        ChildSizesAt(i, child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float scaleFactor = ScaleOf(child, axis);
        float childSize = Mathf::Lerp(min, preferred, minMaxLerp);
        childSize += flexible * itemFlexibleMultiplier;
        if (controlSize)
            LayoutGroupDetail::PlaceChild(child, axis, pos, childSize, scaleFactor);
        else
            SetChildAlongAxisWithScale(
                child, axis, pos + (childSize - LayoutGroupDetail::Along(child->get_sizeDelta(), axis)) * alignment,
                scaleFactor);
        // Advances by the space given to the child, even where an uncontrolled child is smaller
        // than that space.
        pos += childSize * scaleFactor + m_Spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    // Axis 0 is this group's own direction, so the widths and spacings add up.
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    // Axis 0 runs across this group, so the widest child decides the width and spacing plays no
    // part.
    CalcAlongAxis(0, true);
}
} // namespace QuarnEngine::UI
