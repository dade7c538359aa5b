#pragma once
// The canvas UI's ray casters, listed while enabled in the registry the event system's RaycastAll walks,
// each with its event camera, priorities and root caster (cached until the canvas hierarchy or the parent
// changes). The graphic ray caster hits the graphics the registry holds for its canvas: an overlay canvas,
// or a camera canvas without its camera, casts in screen space; any other canvas through its world camera,
// or the main camera. A hit takes ray casts, is not culled, holds the point, lies before the far plane,
// passes its filters (canvas groups among them) and, with reversed graphics ignored, faces the viewer;
// hits are appended deepest first. Off overlay canvases, 3D and 2D physics objects on the blocking mask
// can hide the graphics behind them (only while their physics module is in the build). Main thread.
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/Graphic.h"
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
    using GraphicList = System::Collections::Generic::List<Graphic>;

    enum class BlockingObjects : int32_t
    {
        None = 0,
        TwoD = 1,
        ThreeD = 2,
        All = 3,
    };

    void Ctor();

    bool get_ignoreReversedGraphics() { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockingObjects get_blockingObjects() { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }

    // None for an overlay canvas and for a camera canvas without its camera; else the canvas's world
    // camera while alive, else the main camera.
    ScriptRuntime::Ref<Camera> get_eventCamera() override;
    // An overlay canvas's sorting order and its root canvas's render order; the defaults otherwise.
    int32_t get_sortOrderPriority() override;
    int32_t get_renderOrderPriority() override;
    void Raycast(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Ref<RaycastResults> resultAppendList) override;

private:
    // The canvas on this object, looked up again while the cached one is not alive.
    SCRIPT_HIDDEN ScriptRuntime::Ref<Canvas> get_canvas();
    // The graphics of the set under the point, deepest first, into the found list.
    // How far along the ray the blocking physics objects let graphics be hit.
    SCRIPT_HIDDEN float BlockingDistance(const ScriptRuntime::Ref<Camera>& camera, Ray ray);
    SCRIPT_HIDDEN static void HitTest(ScriptRuntime::Ref<Camera> eventCamera, Vector2 pointerPosition,
                                      const GraphicRegistry::GraphicSet& foundGraphics,
                                      ScriptRuntime::Ref<GraphicList> results);

    SCRIPT_ATTR(FormerlySerializedAs("ignoreReversedGraphics")) SCRIPT_ATTR(SerializeField) bool m_IgnoreReversedGraphics = true;
    SCRIPT_ATTR(FormerlySerializedAs("blockingObjects")) SCRIPT_ATTR(SerializeField) BlockingObjects m_BlockingObjects = BlockingObjects::None;
    SCRIPT_ATTR(SerializeField) int32_t m_BlockingMask = -1;
    ScriptRuntime::Ref<Canvas> m_Canvas;
    ScriptRuntime::Ref<GraphicList> m_RaycastResults;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::GraphicRaycaster::BlockingObjects)
