#pragma once
// ResizeTool: the drag of an edge handle of a rectangular editor object. The begin keeps the edge's and
// the pointer's world points; SnappedPoint turns each later pointer point into the edge's new world point
// (the pointer's displacement applied, clamped into the level area, then rounded to the handle's step on
// a grid shifted by the object's snap offset); a cancel hands the edge's start point to cancelled, where
// the handle restores the object. The target's physics is refreshed at the end and at a cancel. Through
// the gate of EditorDragBehaviour; main thread.
#include "Game/EditorTools/EditorDragBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
class LevelEditorObject;

class ResizeTool final : public EditorDragBehaviour
{
    SCRIPT_CLASS(ResizeTool, EditorDragBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    void BeginResize(Ref<LevelEditorObject> object, float x, float y, float edgeX, float edgeY);
    // (0, 0) while no resize runs.
    QuarnEngine::Vector2 SnappedPoint(float x, float y, float step, QuarnEngine::Vector3 gridOffset);
    void EndResize();
    void CancelInteraction() override;
    Ref<LevelEditorObject> get_Target() { return target; }
    // A different value is stored and notified.
    void set_Target(Ref<LevelEditorObject> value);

    SCRIPT_EVENT(cancelled, System::Action<QuarnEngine::Vector3>)
    QuarnEngine::Vector3 startPosition{};
    QuarnEngine::Vector3 grabPosition{};
    Ref<LevelEditorObject> target;

protected:
    bool UsesMoveTool() override { return true; }
};
} // namespace Brenvik
