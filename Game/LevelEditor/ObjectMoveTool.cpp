#include "Game/LevelEditor/ObjectMoveTool.h"

#include "Game/Input/EditorInputGate.h"
#include "Game/LevelEditor/LevelArea.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/SnapAnchor.h"
#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"
#include "ScriptAPI/Camera.h"
#include "ScriptAPI/Mathf.h"
#include "ScriptAPI/Transform.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Vector3 ObjectMoveTool::ClampToLevelArea(Vector3 point)
{
    return Vector3{QuarnEngine::Mathf::Clamp(point.x, LevelArea::kMinX, LevelArea::kMaxX),
                   QuarnEngine::Mathf::Clamp(point.y, LevelArea::kMinY, LevelArea::kMaxY), point.z};
}

Vector3 ObjectMoveTool::WorldPoint(Vector2 screenPoint)
{
    Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main();
    if (!camera)
        return Vector3{screenPoint.x, screenPoint.y, 0.0f};
    const Vector3 world = camera->ScreenToWorldPoint(Vector3{screenPoint.x, screenPoint.y, 0.0f});
    return Vector3{world.x, world.y, 0.0f};
}

void ObjectMoveTool::BeginMove(Ref<LevelEditorObject> object, Ref<SnapAnchor>, Vector2 pressPosition)
{
    if (!object)
        return;
    moving = object;
    startPosition = object->get_transform()->get_position();
    const Vector3 grab = WorldPoint(pressPosition);
    grabOffset = Vector3{startPosition.x - grab.x, startPosition.y - grab.y, 0.0f};
    if (editorState)
    {
        editorState->SetMode(EditorModes::kMoving);
        editorState->SetIdle(false);
    }
}

void ObjectMoveTool::Move(Vector2 pointerPosition, Ref<SnapAnchor> anchor)
{
    if (!moving)
        return;
    Ref<QuarnEngine::Transform> moved = moving->get_transform();
    const Vector3 pointer = WorldPoint(pointerPosition);
    const Vector3 offset = anchor ? anchor->GetWorldOffset() : Vector3{};
    const float step = anchor ? anchor->GetStep() : 1.0f;
    const Vector3 target{pointer.x + grabOffset.x + offset.x, pointer.y + grabOffset.y + offset.y, 0.0f};
    const Vector3 snapped = Ostrevan::VectorExtensions::RoundToStep(ClampToBounds(target), step);
    const Vector3 position{snapped.x - offset.x, snapped.y - offset.y, moved->get_position().z};
    if (position == moved->get_position())
        return;
    moved->set_position(position);
    moving->RefreshPhysics();
    if (anchor)
        anchor->RaiseChanged();
    if (Ref<System::Action<>> handlers = changed)
        handlers->Invoke();
}

void ObjectMoveTool::EndMove()
{
    if (moving)
        Finish();
}

void ObjectMoveTool::CancelInteraction()
{
    if (!moving)
        return;
    moving->get_transform()->set_position(startPosition);
    moving->RefreshPhysics();
    if (moving->snapAnchor)
        moving->snapAnchor->RaiseChanged();
    Finish();
}

void ObjectMoveTool::Finish()
{
    moving = nullptr;
    if (!editorState)
        return;
    if (editorState->get_Mode() == EditorModes::kMoving)
        editorState->SetMode(EditorModes::kIdle);
    editorState->SetIdle(true);
}
} // namespace Brenvik
