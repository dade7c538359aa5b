/*
 * Turns a drag around the owner into the RotationMover's whole-degree start angle. Dragging reads
 * the pointer in the owner's local space, so the owner's own rotation does not enter the angle.
 * The value saved at the start is what Restore puts back, and both paths pose the mover and notify
 * it.
 */
#include "Game/EditorHandles/AngleHandle.h"

#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/Timelines/RotationMover.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Mathf;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

void AngleHandle::OnResolved()
{
    ValueEditHandle::OnResolved();
    if (Ref<LevelEditorObject> owner = Owner())
        rotationMover = owner->GetComponent<RotationMover>();
    PlaceHandle();
}

void AngleHandle::PlaceHandle()
{
    if (rotationMover)
        handleOffset = Turned(static_cast<float>(rotationMover->startAngle), Vector3{1.0f, 0.0f, 0.0f}, kRadius);
}

int32_t AngleHandle::StartAngleFor(float signedAngle)
{
    // Adding 360 before the remainder keeps negative angles in range: -90 becomes 270, and -0.4
    // rounds to 0 and stays 0.
    return (Mathf::RoundToInt(signedAngle) + 360) % 360;
}

bool AngleHandle::TryGetWorldAnchor(Vector3& anchor)
{
    Ref<LevelEditorObject> owner = Owner();
    if (!IsSourceReady() || !owner)
        return false;
    PlaceHandle();
    anchor = owner->get_transform()->TransformPoint(Vector3{handleOffset.x, handleOffset.y, 0.0f});
    return true;
}

Vector3 AngleHandle::SaveAndGetStart()
{
    Ref<LevelEditorObject> owner = Owner();
    if (rotationMover)
        savedAngle = rotationMover->startAngle;
    PlaceHandle();
    return owner->get_transform()->TransformPoint(Vector3{handleOffset.x, handleOffset.y, 0.0f});
}

void AngleHandle::ApplyDrag(Vector2 world)
{
    Ref<LevelEditorObject> owner = Owner();
    if (!rotationMover || !owner)
        return;
    const Vector3 local3 = owner->get_transform()->InverseTransformPoint(Vector3{world.x, world.y, 0.0f});
    Vector2 local{local3.x, local3.y};
    // A pointer exactly on the centre has no direction, so straight up is used, which gives 90.
    if (local == Vector2{})
        local = Vector2{0.0f, 1.0f};
    rotationMover->startAngle = StartAngleFor(Vector2::SignedAngle(Vector2{1.0f, 0.0f}, local));
    // The parts are posed from the new angle before listeners are told of the change.
    rotationMover->Evaluate(0.0f);
    rotationMover->NotifyChanged();
}

void AngleHandle::Restore()
{
    if (!rotationMover)
        return;
    rotationMover->startAngle = savedAngle;
    rotationMover->Evaluate(0.0f);
    rotationMover->NotifyChanged();
}
} // namespace Brenvik
