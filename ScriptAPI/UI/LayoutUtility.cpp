#include "ScriptAPI/UI/LayoutUtility.h"

#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Utility/ListStash.h"

#include <algorithm>
#include <limits>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

float LayoutUtility::GetLayoutProperty(const Ref<RectTransform>& rect, float (ILayoutElement::*read)(),
                                       float defaultValue, Ref<ILayoutElement>* source)
{
    if (source != nullptr)
        *source = nullptr;
    if (!rect)
        return 0.0f;
    StashedList<Component> stashed;
    const Ref<System::Collections::Generic::List<Component>>& components = stashed.Get();
    rect->get_gameObject()->GetComponents<Component>(components);
    int32_t bestPriority = std::numeric_limits<int32_t>::min();
    float result = defaultValue;
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        Ref<ILayoutElement> element = ScriptRuntime::As<ILayoutElement>((*components)[i]);
        if (element.IsNull())
            continue;
        if (Ref<Behaviour> behaviour = ScriptRuntime::As<Behaviour>((*components)[i]); behaviour && !behaviour->get_isActiveAndEnabled())
            continue;
        const int32_t priority = element->get_layoutPriority();
        if (priority < bestPriority)
            continue;
        const float value = (element.Get()->*read)();
        if (value < 0.0f)
            continue;
        if (priority > bestPriority || value > result)
        {
            result = value;
            bestPriority = priority;
            if (source != nullptr)
                *source = element;
        }
    }
    return result;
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
