#pragma once
// QuarnEngine.CanvasGroup: the script face of the engine canvas group over the canvas UI below its game
// object: the alpha its graphics are faded by (the engine keeps it within [0, 1]), whether the controls
// below may be interacted with and whether the graphics below take ray casts. The engine tells every
// object of its hierarchy of a change that matters ("OnCanvasGroupChanged"), so the selectable controls'
// state follows at once. Only enabled groups on active objects count; every such group on the control's
// own object and its ancestors must allow it; a group that ignores its parent groups is the last one that
// counts on the way up. As a ray-cast filter it lets a hit through wherever it blocks ray casts. A
// destroyed group raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Camera.h"

namespace QuarnEngine
{
// A component that may veto a graphic's ray-cast hit at a screen point.
class ICanvasRaycastFilter
{
    SCRIPT_INTERFACE(ICanvasRaycastFilter)

public:
    virtual bool IsRaycastLocationValid(Vector2 sp, ScriptRuntime::Ref<Camera> eventCamera) = 0;
};

class CanvasGroup : public Behaviour, public ICanvasRaycastFilter
{
    SCRIPT_CLASS(CanvasGroup, Behaviour)

public:
    float get_alpha();
    void set_alpha(float value);
    bool get_interactable();
    void set_interactable(bool value);
    bool get_blocksRaycasts();
    void set_blocksRaycasts(bool value);
    bool get_ignoreParentGroups();
    // The same answer for every point and camera: whether the group blocks ray casts.
    bool IsRaycastLocationValid(Vector2 sp, ScriptRuntime::Ref<Camera> eventCamera) override { return get_blocksRaycasts(); }

    // Whether every counting group from the component's object up allows interaction (ray casts).
    static bool AllowsInteraction(ScriptRuntime::Ref<Component> component);
    static bool AllowsRaycasts(ScriptRuntime::Ref<Component> component);
};
} // namespace QuarnEngine
