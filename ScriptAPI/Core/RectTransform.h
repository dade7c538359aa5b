#pragma once
// QuarnEngine.RectTransform: the script wrapper of the native rectangle transform (a transform laid
// out inside its parent's rectangle by two anchors, an anchored position, a size delta and a pivot). The
// five values and the local rectangle are natives; the corner offsets, the corners and sizing along one
// axis are script code over them, each read and write a separate native call. Main thread.
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

namespace QuarnEngine
{
class RectTransform : public Transform
{
    SCRIPT_CLASS(RectTransform, Transform)

public:
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    using ReapplyDrivenPropertiesHandler = System::Action<ScriptRuntime::Ref<RectTransform>>;

    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);

    // The lower-left and upper-right edges relative to the anchors; setting one keeps the other edge.
    Vector2 get_offsetMin();
    void set_offsetMin(Vector2 value);
    Vector2 get_offsetMax();
    void set_offsetMax(Vector2 value);

    // Lower left, upper left, upper right, lower right; a null or shorter array logs an error and stays.
    void GetLocalCorners(ScriptRuntime::Ref<System::Array<Vector3>> corners);
    void GetWorldCorners(ScriptRuntime::Ref<System::Array<Vector3>> corners);
    // The size delta on the axis such that the rectangle is size long with the current anchors; an axis
    // other than 0 or 1 raises IndexOutOfRangeException before anything is written.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The parent's rectangle size when the parent is a live rect transform, else (0, 0).
    Vector2 GetParentSize();
    // The layout groups' placement of a child along one axis in one native call: anchors at the
    // parent's top-left corner, the size on the axis, and the anchored position `position` from that
    // corner (x right, y down) with the size scaled by `scaleFactor`; as the four separate sets.
    SCRIPT_HIDDEN void SetLayoutAlongAxis(int32_t axis, float position, float size, float scaleFactor);
    // One child's placement in a run of them.
    struct AxisPlacement
    {
        RectTransform* rect;
        float position;
        float size;
        float scaleFactor;
    };
    // A layout group's placements along one axis in one native call: SetLayoutAlongAxis on each in order,
    // up to and including the first one that sent a message, since the code that ran then may have changed
    // what the later ones were computed from; returns how many were handled. A child whose native object
    // is gone is left out, as the single placement's caller leaves out a destroyed child. `foldedParent`,
    // when not null, is a rectangle whose rectangle the caller read (which folds its subtree's moves) with
    // no other code run since: its children are placed without asking for moves to fold.
    SCRIPT_HIDDEN static int32_t SetLayoutAlongAxis(int32_t axis, const AxisPlacement* placements, int32_t count,
                                                    RectTransform* foldedParent);

    SCRIPT_STATIC_EVENT_ON(reapplyDrivenProperties, reapplyDrivenProperties, ReapplyDrivenPropertiesHandler)
    // Called by the engine by name: runs the handlers in the order added; none: nothing.
    static void SendReapplyDrivenProperties(ScriptRuntime::Ref<RectTransform> driven);

    static inline ScriptRuntime::Ref<ReapplyDrivenPropertiesHandler> reapplyDrivenProperties;
};

// The properties a component drives on rect transforms. Nothing records them in the player.
struct DrivenRectTransformTracker
{
    SCRIPT_STRUCT(DrivenRectTransformTracker)
    void Add(ScriptRuntime::Ref<Object> driver, ScriptRuntime::Ref<RectTransform> rectTransform,
             int32_t drivenProperties)
    {
        (void)driver, (void)rectTransform, (void)drivenProperties;
    }
    void Clear() {}
    uint8_t m_Unused = 0;
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::RectTransform::Axis)
