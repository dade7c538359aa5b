/*
 * Lets the pointer turn the end of a RotationMover's sweep and writes the result back as whole
 * degrees. The base class runs the drag and calls in here to save the angle, apply each pointer
 * step and restore at a cancel. All of these share offset, the handle's place in the target's
 * local space, so it must be recomputed whenever the angle changes.
 */
#include "Game/EditorHandles/TurnHandle.h"

#include "Game/EditorHandles/EditorHandlesDetail.h"
#include "Game/EditorHandles/ValueEditHandle.h"
#include "Game/EditorTools/EditorObjectDragTool.h"
#include "Game/EditorTools/ResizeTool.h"
#include "Game/Hazards/LaunchPad.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/PhysicsComponents/Polylines/ShapePoint.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Timelines/RotationMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Mathf;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

void TurnHandle::OnResolved()
{
    ValueEditHandle::OnResolved();
    if (Ref<LevelEditorObject> owner = Owner())
        target = owner->GetComponent<RotationMover>();
    ComputeOffset();
}

void TurnHandle::ComputeOffset()
{
    if (target)
        offset = Turned(static_cast<float>(target->startAngle + target->angle), Vector3{1.0f, 0.0f, 0.0f}, kRadius);
}

bool TurnHandle::TryGetWorldAnchor(Vector3& anchor)
{
    if (!IsSourceReady() || !target)
        return false;
    ComputeOffset();
    anchor = target->get_transform()->TransformPoint(EditorHandlesDetail::XY0(offset));
    return true;
}

Vector3 TurnHandle::SaveAndGetStart()
{
    if (!target)
        return Vector3{};
    ComputeOffset();
    savedTurn = target->angle;
    return target->get_transform()->TransformPoint(EditorHandlesDetail::XY0(offset));
}

void TurnHandle::ApplyDrag(Vector2 world)
{
    if (!target)
        return;
    const Vector2 dir = EditorHandlesDetail::LocalDirection(target->get_transform(), world);
    // Adds the signed turn since the last step instead of reading an absolute angle, so the sweep
    // can pass half a turn: from 170, a pointer 20 degrees further on gives 190, not -170.
    int32_t sweep = target->angle + Mathf::RoundToInt(Vector2::SignedAngle(offset, dir));
    if (sweep >= kSweepLimit + 1 || sweep <= -(kSweepLimit + 1))
        sweep = sweep > 0 ? kSweepLimit : -kSweepLimit;
    target->angle = sweep;
    // The next step turns from where this one left the handle, even before the panel places it again.
    ComputeOffset();
    target->Evaluate(0.0f);
    target->NotifyChanged();
}

void TurnHandle::Restore()
{
    if (!target)
        return;
    // Puts back the angle that SaveAndGetStart stored; offset follows below, so that the next drag
    // measures from the restored direction.
    target->angle = savedTurn;
    target->Evaluate(0.0f);
    target->NotifyChanged();
    ComputeOffset();
}
} // namespace Brenvik
