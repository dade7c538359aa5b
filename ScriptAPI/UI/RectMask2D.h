#pragma once
// Rectangular clipping without the stencil buffer: a rect mask clips the graphics registered with it to
// the intersection of its own rectangle and those of the rect masks above it (in the space of the
// outermost canvas), and culls those that lie wholly outside. Once per canvas update the clipper registry
// runs each enabled rect mask's PerformClipping, which hands the rectangle on only when it changed or its
// targets changed; otherwise it culls again just the graphics that moved. Main thread.
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Utility/ListBackedSet.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "StandIns/ScriptRuntime/List.h"

namespace QuarnEngine::UI
{
// Maps a rect transform's rectangle into a canvas's local space.
class RectangularVertexClipper : public System::Object
{
    SCRIPT_CLASS(RectangularVertexClipper, System::Object)

public:
    void Ctor();
    // (0, 0, 0, 0) without a canvas; otherwise from the lower-left to the upper-right corner.
    Rect GetCanvasRect(ScriptRuntime::Ref<RectTransform> t, ScriptRuntime::Ref<Canvas> c);

private:
    ScriptRuntime::Ref<System::Array<Vector3>> m_WorldCorners;
    ScriptRuntime::Ref<System::Array<Vector3>> m_CanvasCorners;
};

class RectMask2D : public UIBehaviour, public IClipper, public ICanvasRaycastFilter
{
    SCRIPT_CLASS(RectMask2D, UIBehaviour)

public:
    void Ctor();

    Rect get_canvasRect();
    ScriptRuntime::Ref<RectTransform> get_rectTransform();
    // The outermost active canvas at or above the mask, cached until it is destroyed or the canvas
    // hierarchy changes.
    ScriptRuntime::Ref<Canvas> get_Canvas();

    // Valid everywhere while the mask is off; otherwise only inside its rectangle.
    bool IsRaycastLocationValid(Vector2 sp, ScriptRuntime::Ref<Camera> eventCamera) override;
    void PerformClipping() override;
    // Null is ignored. A change of targets makes the next pass apply the rectangle to all of them.
    void AddClippable(ScriptRuntime::Ref<IClippable> clippable);
    // The clippable leaves with its rectangle clipping switched off.
    void RemoveClippable(ScriptRuntime::Ref<IClippable> clippable);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

private:
    // The root canvas's rectangle in its own space (corners 0 and 2, not a bounding box); the mask's own
    // without a canvas.
    SCRIPT_HIDDEN Rect RootCanvasRect();

    ScriptRuntime::Ref<RectangularVertexClipper> m_VertexClipper;
    ScriptRuntime::Ref<RectTransform> m_RectTransform;
    SCRIPT_HIDDEN ListBackedSet<ScriptRuntime::Ref<MaskableGraphic>> m_MaskableTargets;
    SCRIPT_HIDDEN ListBackedSet<ScriptRuntime::Ref<IClippable>> m_ClipTargets;
    bool m_ShouldRecalculateClipRects = false;
    ScriptRuntime::Ref<System::Collections::Generic::List<RectMask2D>> m_Clippers;
    Rect m_LastClipRectCanvasSpace{0, 0, 0, 0};
    bool m_ForceClip = false;
    ScriptRuntime::Ref<Canvas> m_Canvas;
    ScriptRuntime::Ref<System::Array<Vector3>> m_Corners;

public:
    // Test view of the chain the last pass intersected.
    SCRIPT_HIDDEN const ScriptRuntime::Ref<System::Collections::Generic::List<RectMask2D>>& Clippers() const { return m_Clippers; }
};

class Clipping : public System::Object
{
    SCRIPT_CLASS(Clipping, System::Object)

public:
    // The intersection of the masks' canvas rectangles; invalid and (0, 0, 0, 0) for an empty list or an
    // intersection without area.
    static Rect FindCullAndClipWorldRect(ScriptRuntime::Ref<System::Collections::Generic::List<RectMask2D>> rectMaskParents,
                                         bool& validRect);
};

// Hierarchy walks shared by the masks and the graphics they mask or clip.
class MaskUtilities : public System::Object
{
    SCRIPT_CLASS(MaskUtilities, System::Object)

public:
    // Each component below the mask (its own object's excepted) that is maskable recalculates its masking.
    static void NotifyStencilStateChanged(ScriptRuntime::Ref<Component> mask);
    // Each component below the mask (its own object's excepted) that is clippable finds its clipper again.
    static void Notify2DMaskStateChanged(ScriptRuntime::Ref<Component> mask);
    // The nearest canvas that sorts on its own, else the outermost; none without a canvas.
    static ScriptRuntime::Ref<Transform> FindRootSortOverrideCanvas(ScriptRuntime::Ref<Transform> start);
    // The enabled masks with an active graphic on the transform's ancestors (its own excepted), up to and
    // including stopAfter; 0 when the transform is stopAfter.
    static int32_t GetStencilDepth(ScriptRuntime::Ref<Transform> transform, ScriptRuntime::Ref<Transform> stopAfter);
    static bool IsDescendantOrSelf(ScriptRuntime::Ref<Transform> father, ScriptRuntime::Ref<Transform> child);
    // The nearest enabled rect mask above the clippable (one on its own object does not count), unless a
    // canvas sorting on its own lies between them.
    static ScriptRuntime::Ref<RectMask2D> GetRectMaskForClippable(ScriptRuntime::Ref<IClippable> clippable);
    // The active rect masks from the outermost down to the clipper itself, leaving out those above a
    // canvas that sorts on its own.
    static void GetRectMasksForClip(ScriptRuntime::Ref<RectMask2D> clipper,
                                    ScriptRuntime::Ref<System::Collections::Generic::List<RectMask2D>> masks);
};
} // namespace QuarnEngine::UI
