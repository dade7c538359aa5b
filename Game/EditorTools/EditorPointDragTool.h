#pragma once
// The drag of one point of a line-shaped object (kinds 7 and 8, whose PolylineShape holds the points),
// started through the gate of EditorDragBehaviour (mode 4 while it runs; a second begin during a drag is
// ignored, so that a running drag cannot be taken over). The point follows the pointer's displacement, kept
// inside the level area and on the unit grid; the two points of a two-point shape stay at least minLength
// apart; a point released onto another point of the shape is merged into it. A cancel puts the point back.
// Main thread.
#include "Game/EditorTools/EditorDragBehaviour.h"
#include "Game/LevelData/EditorObjectKinds.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
class LevelEditorObject;
class PolylineShape;
class ShapePoint;

class EditorPointDragTool final : public EditorDragBehaviour
{
    SCRIPT_CLASS(EditorPointDragTool, EditorDragBehaviour)

public:
    static constexpr int32_t kPathKind = EditorObjectKinds::ToNumber(EditorObjectKindId::Path);
    static constexpr int32_t kRailKind = EditorObjectKinds::ToNumber(EditorObjectKindId::ReversePath);

    bool IsSingletonObject() override { return true; }
    void BeginDrag(Ref<LevelEditorObject> object, Ref<ShapePoint> point, QuarnEngine::Vector2 pointer);
    void Drag(Ref<ShapePoint> point, QuarnEngine::Vector2 pointer);
    void EndDrag();
    void CancelDrag();
    void CancelInteraction() override { CancelDrag(); }
    Ref<LevelEditorObject> get_Target() { return target; }
    // A different value is stored and notified.
    void set_Target(Ref<LevelEditorObject> value);

    // With at least three points: the point removed, the shape rebuilt and, with notify, the object's
    // listeners told. Fewer points, or a point not in the shape, change nothing.
    static void RemovePoint(Ref<LevelEditorObject> object, Ref<ShapePoint> point, bool notify);
    // The shape of a kind 7 or 8 object rebuilds; other kinds are left alone.
    static void RebuildShape(Ref<LevelEditorObject> object);
    static QuarnEngine::Vector3 RoundToUnit(QuarnEngine::Vector3 value);
    // The object's PolylineShape (null when it has none).
    static Ref<PolylineShape> ShapeOf(Ref<LevelEditorObject> object);

    QuarnEngine::Vector3 startPosition{};
    QuarnEngine::Vector3 grabPosition{};
    Ref<LevelEditorObject> target;
    Ref<ShapePoint> activePoint;
    float minLength = 4.0f;

protected:
    bool UsesMoveTool() override { return true; }
};
} // namespace Brenvik
