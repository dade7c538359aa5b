/*
 * Turns the owner about z in fixed steps that follow the pointer's direction from its centre.
 * OnResolved caches the owner's transform, without which there is no anchor and a drag changes
 * nothing. SaveAndGetStart keeps the angles that Restore writes back, so it must run before
 * ApplyDrag.
 */
#include "Game/EditorHandles/StepRotationHandle.h"

#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/Timelines/RotationMover.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Mathf;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

void StepRotationHandle::OnResolved()
{
    ValueEditHandle::OnResolved();
    if (Ref<LevelEditorObject> owner = Owner())
        rotatedTransform = owner->get_transform();
    PlaceHandle();
}

void StepRotationHandle::PlaceHandle()
{
    handleOffset = Turned(static_cast<float>(-angleOffset), Vector3{0.0f, 1.0f, 0.0f}, kRadius);
}

bool StepRotationHandle::TryGetWorldAnchor(Vector3& anchor)
{
    if (!IsSourceReady() || !rotatedTransform)
        return false;
    // Computed again on each query, so a changed angleOffset takes effect at once.
    PlaceHandle();
    anchor = rotatedTransform->TransformPoint(Vector3{handleOffset.x, handleOffset.y, 0.0f});
    return true;
}

Vector3 StepRotationHandle::SaveAndGetStart()
{
    if (!rotatedTransform)
        return Vector3{};
    savedEulerAngles = rotatedTransform->get_localEulerAngles();
    PlaceHandle();
    return rotatedTransform->TransformPoint(Vector3{handleOffset.x, handleOffset.y, 0.0f});
}

void StepRotationHandle::ApplyDrag(Vector2 world)
{
    if (!rotatedTransform || stepDegrees == 0)
        return;
    const Vector3 centre = rotatedTransform->get_position();
    const Vector2 v{world.x - centre.x, world.y - centre.y};
    const float a = Vector2::SignedAngle(Vector2{0.0f, 1.0f}, v);
    // Adding angleOffset cancels the handle's own lead. With 135 and steps of 90, a pointer at
    // -135 degrees from up gives 0 / 90, so n is 0; one at -45 gives 90 / 90, so the rotation
    // becomes 90. stepDegrees must not be 0 here, hence the check above.
    const int32_t n = Mathf::RoundToInt((a + static_cast<float>(angleOffset)) / static_cast<float>(stepDegrees));
    const Vector3 current = rotatedTransform->get_localEulerAngles();
    rotatedTransform->set_localEulerAngles(Vector3{current.x, current.y, static_cast<float>(stepDegrees * n)});
}

void StepRotationHandle::Restore()
{
    if (rotatedTransform)
        rotatedTransform->set_localEulerAngles(savedEulerAngles);
}
} // namespace Brenvik
