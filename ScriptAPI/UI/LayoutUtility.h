#pragma once
// The layout interfaces of the canvas UI and the query that combines every layout element on one game
// object into one minimum, preferred or flexible size along an axis (0 horizontal, 1 vertical). A
// negative size is no opinion; the element of highest priority with an opinion wins, and among equal
// priorities the largest value. Main thread.
#include "ScriptAPI/Core/RectTransform.h"

#include <cstdint>
#include <vector>

namespace QuarnEngine::UI
{
struct LayoutComponent;

// A source of sizes; the two calculations let it compute one axis before it is read.
class ILayoutElement
{
    SCRIPT_INTERFACE(ILayoutElement)

public:
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float get_minWidth() = 0;
    virtual float get_preferredWidth() = 0;
    virtual float get_flexibleWidth() = 0;
    virtual float get_minHeight() = 0;
    virtual float get_preferredHeight() = 0;
    virtual float get_flexibleHeight() = 0;
    virtual int32_t get_layoutPriority() = 0;
};

// Sets rectangle sizes or positions along one axis.
class ILayoutController
{
    SCRIPT_INTERFACE(ILayoutController)

public:
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// A controller of its children's rectangles (its class implements ILayoutController too: script
// interfaces here derive from none).
class ILayoutGroup
{
    SCRIPT_INTERFACE(ILayoutGroup)
};

// A controller of its own rectangle (its class implements ILayoutController too).
class ILayoutSelfController
{
    SCRIPT_INTERFACE(ILayoutSelfController)
};

// A rectangle its group leaves out while ignoreLayout is true.
class ILayoutIgnorer
{
    SCRIPT_INTERFACE(ILayoutIgnorer)

public:
    virtual bool get_ignoreLayout() = 0;
};

class LayoutUtility : public System::Object
{
    SCRIPT_CLASS(LayoutUtility, System::Object)

public:
    static float GetMinSize(ScriptRuntime::Ref<RectTransform> rect, int32_t axis);
    static float GetPreferredSize(ScriptRuntime::Ref<RectTransform> rect, int32_t axis);
    static float GetFlexibleSize(ScriptRuntime::Ref<RectTransform> rect, int32_t axis);
    static float GetMinWidth(ScriptRuntime::Ref<RectTransform> rect);
    // Never below the minimum width.
    static float GetPreferredWidth(ScriptRuntime::Ref<RectTransform> rect);
    static float GetFlexibleWidth(ScriptRuntime::Ref<RectTransform> rect);
    static float GetMinHeight(ScriptRuntime::Ref<RectTransform> rect);
    static float GetPreferredHeight(ScriptRuntime::Ref<RectTransform> rect);
    static float GetFlexibleHeight(ScriptRuntime::Ref<RectTransform> rect);
    // The property chosen among the object's enabled layout elements: 0 without a rectangle, the
    // default when none has an opinion; the element that supplied it, when asked.
    SCRIPT_HIDDEN static float GetLayoutProperty(const ScriptRuntime::Ref<RectTransform>& rect, float (ILayoutElement::*read)(),
                                      float defaultValue, ScriptRuntime::Ref<ILayoutElement>* source);
    // The minimum, preferred and flexible sizes along the axis as the three queries answer them, from
    // one walk over the object's elements.
    SCRIPT_HIDDEN static void GetLayoutSizes(const ScriptRuntime::Ref<RectTransform>& rect, int32_t axis, float& min,
                                             float& preferred, float& flexible);
    // The same over an object's layout components already looked up (LayoutComponents).
    SCRIPT_HIDDEN static void GetLayoutSizes(const std::vector<LayoutComponent>& components, int32_t axis, float& min,
                                             float& preferred, float& flexible);
    // The same over components that are all layout elements of that very class (LayoutNode::
    // onlyStatedSizes): their stated fields are read without a virtual call.
    SCRIPT_HIDDEN static void GetStatedLayoutSizes(const std::vector<LayoutComponent>& components, int32_t axis,
                                                   float& min, float& preferred, float& flexible);
};
} // namespace QuarnEngine::UI
