/*
 * Lengthens the selected object's path by one point on a click. The coroutine takes the path from
 * the selection once the base class has initialised, and OnClick finds the handle's point in it,
 * steps outward from the neighbouring point, inserts the result and has the shape rebuilt.
 */
#include "Game/EditorControls/PathVisuals/ExtendPathButton.h"

#include "Game/EditorHandles/PathPointHandle.h"
#include "Game/EditorTools/EditorPointDragTool.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;

using QuarnEngine::Vector3;

Ref<System::Object> ExtendPathButton::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ExtendPathButton::InitializeSteps()
{
    co_yield TargetedButton<IEditorSelectionSource>::OnInitialize();
    path = target ? EditorPointDragTool::ShapeOf(target->get_SelectedObject()) : Ref<PolylineShape>();
}

void ExtendPathButton::OnClick()
{
    // -1 also stands for a missing path or handle, so the test below stops before it reads a null
    // path.
    const int32_t index = path && pointHandle ? path->points->IndexOf(pointHandle->point) : -1;
    if (index < 0 || path->points->Count() < 2)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("The path point to extend from is not in the path"),
                                     Ref<QuarnEngine::Object>(this));
        return;
    }
    const Vector2 end = (*path->points)[index]->position;
    const Vector2 inner = (*path->points)[index == 0 ? 1 : index - 1]->position;
    // With end (0, 0), inner (10, 0) and the default distance, the new point is at (-5, 0) before
    // rounding.
    const Vector2 beyond = end + (end - inner).get_normalized() * extendDistance;
    const Vector3 rounded = EditorPointDragTool::RoundToUnit(Vector3{beyond.x, beyond.y, 0.0f});
    Ref<ShapePoint> point = ScriptRuntime::New<ShapePoint>(Ref<QuarnEngine::Component>(path), Vector2{rounded.x, rounded.y});
    if (index == 0)
        path->points->Insert(0, point);
    else
        path->points->Add(point);
    Ref<LevelEditorObject> owner = target ? target->get_SelectedObject() : Ref<LevelEditorObject>();
    // This follows the insertion so that the rebuild works from the longer list.
    EditorPointDragTool::RebuildShape(owner);
    if (owner)
        owner->NotifyChanged();
}
} // namespace Brenvik
