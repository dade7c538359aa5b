#pragma once
// The canvas UI's frame: elements whose layout or geometry went stale register here, and once a frame,
// from the canvas's will-render call, each is rebuilt exactly once, phase by phase: the layout phases
// (elements nearer the root first), the enabled clippers, the graphic phases. Elements registered while
// a stage runs join it, except that a graphic cannot register during the graphic stage and an element
// cannot leave a queue during that queue's stage: both are refused with an error. An exception from an
// element's Rebuild is logged and the update goes on; one from a completion call, IsDestroyed or a
// clipper leaves the update. Both queues are empty after every update. Main thread.
#include "ScriptAPI/UI/ICanvasElement.h"
#include "ScriptAPI/UI/Utility/ListBackedSet.h"

#include <cstdint>

namespace QuarnEngine::UI
{
// A component that clips graphics to a rectangle, once per update, between the layout and the graphic
// stages.
class IClipper
{
    SCRIPT_INTERFACE(IClipper)

public:
    virtual void PerformClipping() = 0;
};

// The enabled clippers, each once, run in the order they registered (a removal moves the last in its
// place).
class ClipperRegistry : public System::Object
{
    SCRIPT_CLASS(ClipperRegistry, System::Object)

public:
    static ScriptRuntime::Ref<ClipperRegistry> get_instance();
    // Null registers nothing.
    static void Register(ScriptRuntime::Ref<IClipper> clipper);
    static void Unregister(ScriptRuntime::Ref<IClipper> clipper);
    // Each clipper's PerformClipping; the count is read anew before each, so one registered meanwhile runs too.
    void Cull();

private:
    SCRIPT_HIDDEN ListBackedSet<ScriptRuntime::Ref<IClipper>> m_Clippers;
    static inline ScriptRuntime::Ref<ClipperRegistry> s_Instance;
};

class CanvasUpdateRegistry : public System::Object
{
    SCRIPT_CLASS(CanvasUpdateRegistry, System::Object)

public:
    // The single registry, made on first use; making it subscribes its update to the canvas's
    // will-render call, for good.
    static ScriptRuntime::Ref<CanvasUpdateRegistry> get_instance();

    static void RegisterForLayoutRebuild(ScriptRuntime::Ref<ICanvasElement> element);
    // False when the element is already queued for layout; accepted at any time.
    static bool TryRegisterForLayoutRebuild(ScriptRuntime::Ref<ICanvasElement> element);
    static void RegisterForGraphicRebuild(ScriptRuntime::Ref<ICanvasElement> element);
    // False when the element is already queued, and (with an error) while the graphic stage runs.
    static bool TryRegisterForGraphicRebuild(ScriptRuntime::Ref<ICanvasElement> element);
    // Leaves both queues with the completion calls (also when not queued); each part is refused with an
    // error while its own stage runs, and the other part still happens.
    static void UnregisterForRebuild(ScriptRuntime::Ref<ICanvasElement> element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    // The update itself; the will-render call runs it.
    void PerformUpdate();

    void Ctor();

private:
    using Queue = ListBackedSet<ScriptRuntime::Ref<ICanvasElement>>;

    SCRIPT_HIDDEN void RemoveInvalidElements();
    SCRIPT_HIDDEN static void DropDestroyed(Queue& queue, void (ICanvasElement::*complete)());
    SCRIPT_HIDDEN static void RunPhases(Queue& queue, CanvasUpdate first, CanvasUpdate last);
    SCRIPT_HIDDEN void UnregisterLayout(const ScriptRuntime::Ref<ICanvasElement>& element);
    SCRIPT_HIDDEN void UnregisterGraphic(const ScriptRuntime::Ref<ICanvasElement>& element);

    bool m_PerformingLayout = false;
    bool m_PerformingGraphics = false;
    SCRIPT_HIDDEN Queue m_LayoutQueue;
    SCRIPT_HIDDEN Queue m_GraphicQueue;
    static inline ScriptRuntime::Ref<CanvasUpdateRegistry> s_Instance;
};
} // namespace QuarnEngine::UI
