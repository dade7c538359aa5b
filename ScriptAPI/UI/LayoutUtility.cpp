#include "ScriptAPI/UI/LayoutUtility.h"

#include "ScriptAPI/UI/LayoutComponents.h"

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
    float result;
    int32_t bestPriority = std::numeric_limits<int32_t>::min();

    // True when the element's value was taken.
    template <class Read> bool Offer(int32_t priority, Read&& read)
    {
        if (priority < bestPriority)
            return false;
        const float value = read();
        if (value < 0.0f || (priority == bestPriority && value <= result))
            return false;
        result = value;
        bestPriority = priority;
        return true;
    }
};
} // namespace

float LayoutUtility::GetLayoutProperty(const Ref<RectTransform>& rect, float (ILayoutElement::*read)(),
                                       float defaultValue, Ref<ILayoutElement>* source)
{
    if (source != nullptr)
        *source = nullptr;
    if (!rect)
        return 0.0f;
    LayoutComponentList scratch;
    const LayoutComponentList& components = LayoutComponents::Of(rect, scratch);
    Choice choice{defaultValue};
    for (const LayoutComponent& entry : components)
    {
        ILayoutElement* const element = entry.elementView;
        if (element == nullptr || !entry.IsLive())
            continue;
        if (choice.Offer(element->get_layoutPriority(), [&] { return (element->*read)(); }) && source != nullptr)
            *source = entry.element;
    }
    return choice.result;
}

void LayoutUtility::GetLayoutSizes(const Ref<RectTransform>& rect, int32_t axis, float& min, float& preferred, float& flexible)
{
    min = preferred = flexible = 0.0f;
    if (!rect)
        return;
    LayoutComponentList scratch;
    GetLayoutSizes(LayoutComponents::Of(rect, scratch), axis, min, preferred, flexible);
}

void LayoutUtility::GetLayoutSizes(const LayoutComponentList& components, int32_t axis, float& min, float& preferred,
                                   float& flexible)
{
    Choice minChoice{0.0f};
    Choice preferredChoice{0.0f};
    Choice flexibleChoice{0.0f};
    for (const LayoutComponent& entry : components)
    {
        ILayoutElement* const element = entry.elementView;
        if (element == nullptr || !entry.IsLive())
            continue;
        const int32_t priority = element->get_layoutPriority();
        minChoice.Offer(priority, [&] { return axis == 0 ? element->get_minWidth() : element->get_minHeight(); });
        preferredChoice.Offer(priority, [&] { return axis == 0 ? element->get_preferredWidth() : element->get_preferredHeight(); });
        flexibleChoice.Offer(priority, [&] { return axis == 0 ? element->get_flexibleWidth() : element->get_flexibleHeight(); });
    }
    min = minChoice.result;
    preferred = std::max(minChoice.result, preferredChoice.result);
    flexible = flexibleChoice.result;
}

float LayoutUtility::GetMinSize(Ref<RectTransform> rect, int32_t axis)
{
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
    return std::max(GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0.0f, nullptr),
                    GetLayoutProperty(rect, &ILayoutElement::get_preferredWidth, 0.0f, nullptr));
}

float LayoutUtility::GetFlexibleWidth(Ref<RectTransform> rect)
{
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
