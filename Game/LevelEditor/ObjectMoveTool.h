#pragma once
// ObjectMoveTool: moves an editor object with the pointer. A move begins at the press (the editor's
// mode 4, not idle), keeps the grab (the offset between the pointer's world point and the object), puts
// the object's anchor, clamped into the level area and rounded to its step, under every new pointer
// point, refreshes its physics and raises changed; the end returns the editor to idle, and a cancel
// puts the object back where the move began. Pointer positions are screen points, mapped to the world by
// the main camera. One a level; main thread.
#include "Game/LevelEditor/EditorInputBehaviour.h"
#include "ScriptAPI/Vector3.h"

namespace Brenvik
{
class LevelEditorObject;
class SnapAnchor;

class ObjectMoveTool final : public EditorInputBehaviour
{
    SCRIPT_CLASS(ObjectMoveTool, EditorInputBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    void BeginMove(Ref<LevelEditorObject> object, Ref<SnapAnchor> anchor, QuarnEngine::Vector2 pressPosition);
    void Move(QuarnEngine::Vector2 pointerPosition, Ref<SnapAnchor> anchor);
    void EndMove();
    void CancelInteraction() override;
    bool get_IsMoving() { return static_cast<bool>(moving); }
    // x and y into the level area; z kept.
    QuarnEngine::Vector3 ClampToBounds(QuarnEngine::Vector3 point) { return ClampToLevelArea(point); }
    SCRIPT_HIDDEN static QuarnEngine::Vector3 ClampToLevelArea(QuarnEngine::Vector3 point);

    SCRIPT_EVENT(changed, System::Action<>)
    Ref<LevelEditorObject> moving;
    QuarnEngine::Vector3 grabOffset{};
    QuarnEngine::Vector3 startPosition{};

private:
    SCRIPT_HIDDEN static QuarnEngine::Vector3 WorldPoint(QuarnEngine::Vector2 screenPoint);
    SCRIPT_HIDDEN void Finish();
};
} // namespace Brenvik
