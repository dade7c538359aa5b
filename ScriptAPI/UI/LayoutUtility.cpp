/*
 * Answers how much room a rectangle asks for along an axis, as minimum, preferred and flexible
 * sizes, by letting its live layout elements compete for each value. Single-property queries go
 * through GetLayoutProperty, which can also report the element that won. The GetLayoutSizes
 * overloads and GetStatedLayoutSizes settle all three sizes in one walk over the components. Both
 * ways use the same Choice rule and raise the preferred size to at least the minimum, so they must
 * be kept in step. Nothing is stored here between calls.
 */
#include "ScriptAPI/UI/LayoutUtility.h"

#include "ScriptAPI/UI/LayoutComponents.h"
#include "ScriptAPI/UI/LayoutElement.h"

#include <algorithm>
#include <limits>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
// One property's choice among the elements: the highest priority with an opinion (a value of 0 or
// more) wins, and among equal priorities the largest value.
struct Choice
{
    // Starts as the caller's default and stays so when no offer is taken.
    float result;
    int32_t bestPriority = std::numeric_limits<int32_t>::min();

    // True when the element's value was taken.
    template <class Read> bool Offer(int32_t priority, Read&& read)
    {
        // An outranked element is turned away before its getter is called, which is why the value
        // comes as a callable.
        if (priority < bestPriority)
            return false;
        const float value = read();
        // A negative value leaves bestPriority alone, so lower priorities can still win. Offers of
        // (priority 1, value 50), (1, 80), (0, 200) and (2, -1) end at 80: the third is never read
        // and the fourth is read but refused. On an exact tie the earlier element stays.
        if (value < 0.0f || (priority == bestPriority && value <= result))
            return false;
        result = value;
        bestPriority = priority;
        return true;
    }
};
// An element's values through the interface.
struct AnyElement
{
    static int32_t Priority(ILayoutElement* element) { return element->get_layoutPriority(); }
    static float Min(ILayoutElement* element, int32_t axis) { return axis == 0 ? element->get_minWidth() : element->get_minHeight(); }
    static float Preferred(ILayoutElement* element, int32_t axis)
    {
        return axis == 0 ? element->get_preferredWidth() : element->get_preferredHeight();
    }
    static float Flexible(ILayoutElement* element, int32_t axis)
    {
        return axis == 0 ? element->get_flexibleWidth() : element->get_flexibleHeight();
    }
};

// The values of an element known to be a layout element of that very class: its getters, called
// without a virtual call.
struct StatedElement
{
    // The cast is unchecked, and the qualified calls below would pass over a subclass's overrides,
    // so each element must be exactly a LayoutElement.
    static LayoutElement* Of(ILayoutElement* element) { return static_cast<LayoutElement*>(element); }
    static int32_t Priority(ILayoutElement* element) { return Of(element)->LayoutElement::get_layoutPriority(); }
    static float Min(ILayoutElement* element, int32_t axis)
    {
        return axis == 0 ? Of(element)->LayoutElement::get_minWidth() : Of(element)->LayoutElement::get_minHeight();
    }
    static float Preferred(ILayoutElement* element, int32_t axis)
    {
        return axis == 0 ? Of(element)->LayoutElement::get_preferredWidth() : Of(element)->LayoutElement::get_preferredHeight();
    }
    static float Flexible(ILayoutElement* element, int32_t axis)
    {
        return axis == 0 ? Of(element)->LayoutElement::get_flexibleWidth() : Of(element)->LayoutElement::get_flexibleHeight();
    }
};

// The live elements' choices of the three sizes along the axis, their values read through Read.
template <class Read>
void ChooseSizes(const LayoutComponentList& components, int32_t axis, float& min, float& preferred, float& flexible)
{
    // The three choices are independent: one element may supply the minimum and another the
    // preferred size.
    Choice minChoice{0.0f};
    Choice preferredChoice{0.0f};
    Choice flexibleChoice{0.0f};
    for (const LayoutComponent& entry : components)
    {
        ILayoutElement* const element = entry.elementView;
        if (element == nullptr || !entry.IsLive())
            continue;
        // Read once per element and shared by the three offers.
        const int32_t priority = Read::Priority(element);
        minChoice.Offer(priority, [&] { return Read::Min(element, axis); });
        preferredChoice.Offer(priority, [&] { return Read::Preferred(element, axis); });
        flexibleChoice.Offer(priority, [&] { return Read::Flexible(element, axis); });
    }
    min = minChoice.result;
    // A minimum of 100 with a preferred size of 60 gives a preferred size of 100.
    preferred = std::max(minChoice.result, preferredChoice.result);
    flexible = flexibleChoice.result;
}
} // namespace

float LayoutUtility::GetLayoutProperty(const Ref<RectTransform>& rect, float (ILayoutElement::*read)(),
                                       float defaultValue, Ref<ILayoutElement>* source)
{
    // Cleared before the early return, so the caller never keeps a stale source.
    if (source != nullptr)
        *source = nullptr;
    // A missing rectangle gives 0, not defaultValue, which applies only when a rectangle has no
    // element with an opinion.
    if (!rect)
        return 0.0f;
    // Declared outside the loop because the returned reference may point into it.
    LayoutComponentList scratch;
    const LayoutComponentList& components = LayoutComponents::Of(rect, scratch);
    Choice choice{defaultValue};
    for (const LayoutComponent& entry : components)
    {
        ILayoutElement* const element = entry.elementView;
        if (element == nullptr || !entry.IsLive())
            continue;
        // The offer comes first in the condition, as it must run even when no source is wanted.
        // Each taken offer overwrites the source, so the last one matches the result.
        if (choice.Offer(element->get_layoutPriority(), [&] { return (element->*read)(); }) && source != nullptr)
            *source = entry.element;
    }
    return choice.result;
}

void LayoutUtility::GetLayoutSizes(const Ref<RectTransform>& rect, int32_t axis, float& min, float& preferred, float& flexible)
{
    // Set before the check, so a missing rectangle yields three zeros.
    min = preferred = flexible = 0.0f;
    if (!rect)
        return;
    LayoutComponentList scratch;
    GetLayoutSizes(LayoutComponents::Of(rect, scratch), axis, min, preferred, flexible);
}

void LayoutUtility::GetLayoutSizes(const LayoutComponentList& components, int32_t axis, float& min, float& preferred,
                                   float& flexible)
{
    ChooseSizes<AnyElement>(components, axis, min, preferred, flexible);
}

// Only for lists whose live elements are all plain LayoutElement instances, since StatedElement
// casts without checking.
void LayoutUtility::GetStatedLayoutSizes(const std::vector<LayoutComponent>& components, int32_t axis, float& min,
                                         float& preferred, float& flexible)
{
    ChooseSizes<StatedElement>(components, axis, min, preferred, flexible);
}

float LayoutUtility::GetMinSize(Ref<RectTransform> rect, int32_t axis)
{
    // Any axis other than 0 counts as vertical.
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}

float LayoutUtility::GetPreferredSize(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}

float LayoutUtility::GetFlexibleSize(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

float LayoutUtility::GetMinWidth(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0.0f, nullptr);
}

float LayoutUtility::GetPreferredWidth(Ref<RectTransform> rect)
{
    // Two separate walks over the components, one per property; a caller needing several sizes
    // gets them in one walk from GetLayoutSizes.
    return std::max(GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0.0f, nullptr),
                    GetLayoutProperty(rect, &ILayoutElement::get_preferredWidth, 0.0f, nullptr));
}

float LayoutUtility::GetFlexibleWidth(Ref<RectTransform> rect)
{
    // Unlike the preferred width, this is not raised to the minimum.
    return GetLayoutProperty(rect, &ILayoutElement::get_flexibleWidth, 0.0f, nullptr);
}

float LayoutUtility::GetMinHeight(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_minHeight, 0.0f, nullptr);
}

float LayoutUtility::GetPreferredHeight(Ref<RectTransform> rect)
{
    return std::max(GetLayoutProperty(rect, &ILayoutElement::get_minHeight, 0.0f, nullptr),
                    GetLayoutProperty(rect, &ILayoutElement::get_preferredHeight, 0.0f, nullptr));
}

float LayoutUtility::GetFlexibleHeight(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_flexibleHeight, 0.0f, nullptr);
}
} // namespace QuarnEngine::UI
