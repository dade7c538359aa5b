#pragma once
// The drag of a handle that edits a value of its object (a launch direction, a sweep, a rotation), started
// through the gate of EditorDragBehaviour (mode 4 while it runs; a second begin during a drag is ignored, so
// that a running drag cannot be taken over). It keeps the handle's world point at the begin, answers the
// pointer's world point while the drag runs, and at a cancel hands that start point to cancelled, where the
// handles undo their edit. The dragged object's physics is refreshed at the end and at a cancel. Main thread.
#include "Game/EditorTools/EditorDragBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
class LevelEditorObject;

class EditorObjectDragTool final : public EditorDragBehaviour
{
    SCRIPT_CLASS(EditorObjectDragTool, EditorDragBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    void BeginDrag(Ref<LevelEditorObject> target, QuarnEngine::Vector2 pointer, QuarnEngine::Vector3 handlePosition);
    // The pointer's world x and y while a drag runs; (0, 0) otherwise.
    QuarnEngine::Vector2 Drag(QuarnEngine::Vector2 pointer);
    void EndDrag();
    void CancelDrag();
    void CancelInteraction() override { CancelDrag(); }
    Ref<LevelEditorObject> get_DragTarget() { return dragTarget; }
    // A different value is stored and notified.
    void set_DragTarget(Ref<LevelEditorObject> value);

    SCRIPT_EVENT(cancelled, System::Action<QuarnEngine::Vector3>)
    QuarnEngine::Vector3 startPosition{};
    Ref<LevelEditorObject> dragTarget;
};
} // namespace Brenvik
