/*
 * Converts between a launch pad's two values and one point in the pad's own space, where direction
 * stands for the angle and distance for the speed. ComputeOffset goes from values to point for
 * placing the handle, and ApplyDrag goes back from the pointer to values. SaveAndGetStart must run
 * before the first ApplyDrag, because Restore writes back what it saved.
 */
#include "Game/EditorHandles/LaunchPadHandle.h"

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

void LaunchPadHandle::OnResolved()
{
    ValueEditHandle::OnResolved();
    // Without an owner or a LaunchPad on it, target stays unset and the other methods do nothing.
    if (Ref<LevelEditorObject> owner = Owner())
        target = owner->GetComponent<LaunchPad>();
    ComputeOffset();
}

void LaunchPadHandle::ComputeOffset()
{
    if (!target)
        return;
    // A speed of 50.5 is halfway through 1..100, so the handle sits 6 units out, halfway through
    // 2..10.
    const float length = Mathf::Lerp(distanceMin, distanceMax, Mathf::InverseLerp(speedMin, speedMax, target->launchSpeed));
    offset = Turned(target->launchAngle, Vector3{0.0f, 1.0f, 0.0f}, length);
}

float LaunchPadHandle::LaunchAngleFor(float signedAngle)
{
    // Clamping comes first; as the limit is a whole number, rounding cannot pass it. 90 gives 85.
    return static_cast<float>(Mathf::RoundToInt(Mathf::Max(-kAngleLimit, Mathf::Min(kAngleLimit, signedAngle))));
}

bool LaunchPadHandle::TryGetWorldAnchor(Vector3& anchor)
{
    if (!IsSourceReady() || !target)
        return false;
    // Recomputed at each placement, so the handle also follows values changed by a restore or from
    // elsewhere.
    ComputeOffset();
    anchor = target->get_transform()->TransformPoint(EditorHandlesDetail::XY0(offset));
    return true;
}

Vector3 LaunchPadHandle::SaveAndGetStart()
{
    if (!target)
        return Vector3{};
    savedSpeed = target->launchSpeed;
    savedAngle = target->launchAngle;
    return target->get_transform()->TransformPoint(EditorHandlesDetail::XY0(offset));
}

void LaunchPadHandle::ApplyDrag(Vector2 world)
{
    if (!target)
        return;
    const Vector2 dir = EditorHandlesDetail::LocalDirection(target->get_transform(), world);
    target->launchAngle = LaunchAngleFor(Vector2::SignedAngle(Vector2{0.0f, 1.0f}, dir));
    // The inverse of the mapping in ComputeOffset: a pointer at local (0, 6) gives angle 0 and
    // speed 50.5, which puts the handle back at length 6.
    target->launchSpeed = Mathf::Lerp(speedMin, speedMax, Mathf::InverseLerp(distanceMin, distanceMax, dir.get_magnitude()));
    target->NotifyChanged();
}

void LaunchPadHandle::Restore()
{
    if (!target)
        return;
    target->launchSpeed = savedSpeed;
    target->launchAngle = savedAngle;
    // Comes after both fields are back, so a reader told of the change sees the restored pair.
    target->NotifyChanged();
}
} // namespace Brenvik
