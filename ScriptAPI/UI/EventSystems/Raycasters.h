#pragma once
// The canvas UI's ray casters. A caster, while enabled, is listed in the registry that the event
// system's RaycastAll walks; it names its event camera, its sort-order and render-order priorities and
// its root caster (the outermost caster at or above its object, cached until the canvas hierarchy or the
// parent changes). The graphic ray caster hits the graphics the graphic registry holds for the canvas
// on its own object (added with it) whose rectangle holds the pointer's screen position (screen-space
// overlay: no camera), in the registry's order read from its end (the graphic registered last is on
// top; its depth is its place in that order), leaving out graphics that take no ray casts, whose
// renderer is culled, or below a canvas group that does not block ray casts. Main thread.
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cstdint>

namespace QuarnEngine::UI
{
using RaycastResults = System::Collections::Generic::List<RaycastResult>;

class BaseRaycaster : public UIBehaviour
{
    SCRIPT_CLASS(BaseRaycaster, UIBehaviour)

public:
    // Appends this caster's hits at the event's position.
    virtual void Raycast(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Ref<RaycastResults> resultAppendList) {}
    // The camera whose view the caster's hits are in; none by default.
    virtual ScriptRuntime::Ref<Camera> get_eventCamera() { return nullptr; }
    SCRIPT_ATTR(Obsolete("Please use sortOrderPriority and renderOrderPriority", false))
    virtual int32_t get_priority() { return 0; }
    // Where the caster's hits rank among other casters' (higher first); the lowest int by default.
    virtual int32_t get_sortOrderPriority() { return kLowestPriority; }
    virtual int32_t get_renderOrderPriority() { return kLowestPriority; }
    // The outermost caster at or above this one's object.
    ScriptRuntime::Ref<BaseRaycaster> get_rootRaycaster();

    ScriptRuntime::Ref<System::String> ToString() override;

    static constexpr int32_t kLowestPriority = INT32_MIN;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnCanvasHierarchyChanged() override { m_RootRaycaster = nullptr; }
    void OnTransformParentChanged() override { m_RootRaycaster = nullptr; }

private:
    ScriptRuntime::Ref<BaseRaycaster> m_RootRaycaster;
};

// The enabled ray casters, in the order they were enabled.
class RaycasterRegistry : public System::Object
{
    SCRIPT_CLASS(RaycasterRegistry, System::Object)

public:
    using RaycasterList = System::Collections::Generic::List<BaseRaycaster>;

    // Appends the caster unless it is listed.
    static void AddRaycaster(ScriptRuntime::Ref<BaseRaycaster> baseRaycaster);
    static void RemoveRaycasters(ScriptRuntime::Ref<BaseRaycaster> baseRaycaster);
    // The list itself, for walking.
    static ScriptRuntime::Ref<RaycasterList> GetRaycasters();

private:
    static inline ScriptRuntime::Ref<RaycasterList> s_Raycasters;
};

class SCRIPT_ATTR(RequireComponent(typeof(QuarnEngine::Canvas))) GraphicRaycaster : public BaseRaycaster
{
    SCRIPT_CLASS(GraphicRaycaster, BaseRaycaster)

public:
    void Raycast(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Ref<RaycastResults> resultAppendList) override;

private:
    // The canvas on this object, looked up again while the cached one is not alive.
    SCRIPT_HIDDEN ScriptRuntime::Ref<Canvas> get_canvas();

    ScriptRuntime::Ref<Canvas> m_Canvas;
};
} // namespace QuarnEngine::UI
