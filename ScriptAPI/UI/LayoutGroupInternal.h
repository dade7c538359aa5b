#pragma once
// LayoutGroupInternal: the small helpers the layout groups' sources share: a vector's component along an
// axis, a float's bits, a child placed without a counted copy of its reference, a child's scale along an
// axis and the totals of kept sizes.
#include "ScriptAPI/UI/LayoutGroup.h"

#include <algorithm>
#include <bit>

namespace QuarnEngine::UI::LayoutGroupDetail
{
using ScriptRuntime::Ref;

inline float Along(Vector2 value, int32_t axis)
{
    return axis == 0 ? value.x : value.y;
}

// SetChildAlongAxisWithScale with a size, without a counted copy of the reference.
inline void PlaceChild(const Ref<RectTransform>& rect, int32_t axis, float pos, float size, float scaleFactor)
{
    if (rect)
        rect->SetLayoutAlongAxis(axis, pos, size, scaleFactor);
}

inline uint32_t BitsOf(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// The totals of CalcAlongAxis from kept sizes, in the loop's order; apart, so that the totals stay in
// registers (each is a chain of dependent additions or maximums through all the children).
struct KeptTotals
{
    float min;
    float preferred;
    float flexible;
};

inline KeptTotals SumKeptSizes(const LayoutAxisSizes::Sizes* kept, int32_t count, KeptTotals totals, float padding,
                               float spacing, bool forceExpand, bool alongOtherAxis)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float min = kept[i].min;
        const float preferred = kept[i].preferred;
        const float flexible = forceExpand ? std::max(kept[i].flexible, 1.0f) : kept[i].flexible;
        if (alongOtherAxis)
        {
            totals.min = std::max(min + padding, totals.min);
            totals.preferred = std::max(preferred + padding, totals.preferred);
            totals.flexible = std::max(flexible, totals.flexible);
        }
        else
        {
            totals.min += min + spacing;
            totals.preferred += preferred + spacing;
            totals.flexible += flexible;
        }
    }
    return totals;
}

inline float ScaleComponent(const Ref<RectTransform>& rect, int32_t axis)
{
    const Vector3 scale = rect->get_localScale();
    return axis == 0 ? scale.x : scale.y;
}
} // namespace QuarnEngine::UI::LayoutGroupDetail
