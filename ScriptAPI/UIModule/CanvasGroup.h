#pragma once
// A group over the canvas UI below its game object: the alpha its graphics are faded by (kept, as nothing
// is drawn), whether the controls below may be interacted with and whether the graphics below take ray
// casts. Only enabled groups on active objects count; every such group on the control's own object and
// its ancestors must allow it. A change of interactable tells the selectable controls below, so their
// state (disabled or not) follows at once. A group that ignores its parent groups is the last one that
// counts on the way up. As a ray-cast filter it lets a hit through wherever it blocks ray casts. The
// script side of the engine's canvas group, kept as a script component as the image is. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace QuarnEngine::UI
{
// A component that may veto a graphic's ray-cast hit at a screen point.
class ICanvasRaycastFilter
{
    SCRIPT_INTERFACE(ICanvasRaycastFilter)

public:
    virtual bool IsRaycastLocationValid(Vector2 sp, ScriptRuntime::Ref<Camera> eventCamera) = 0;
};

class CanvasGroup : public MonoBehaviour, public ICanvasRaycastFilter
{
    SCRIPT_CLASS(CanvasGroup, MonoBehaviour)

public:
    float get_alpha() { return m_Alpha; }
    void set_alpha(float value) { m_Alpha = value; }
    bool get_interactable() { return m_Interactable; }
    void set_interactable(bool value);
    bool get_blocksRaycasts() { return m_BlocksRaycasts; }
    void set_blocksRaycasts(bool value) { m_BlocksRaycasts = value; }
    bool get_ignoreParentGroups() { return m_IgnoreParentGroups; }
    void set_ignoreParentGroups(bool value);
    // The same answer for every point and camera: whether the group blocks ray casts.
    bool IsRaycastLocationValid(Vector2 sp, ScriptRuntime::Ref<Camera> eventCamera) override { return m_BlocksRaycasts; }

    // Whether every counting group from the component's object up allows interaction (ray casts).
    static bool AllowsInteraction(ScriptRuntime::Ref<Component> component);
    static bool AllowsRaycasts(ScriptRuntime::Ref<Component> component);

    void OnEnable();
    void OnDisable();

private:
    // The UI components below this object hear of the change (the selectable controls evaluate their state).
    void NotifyControlsBelow();

    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};
} // namespace QuarnEngine::UI
