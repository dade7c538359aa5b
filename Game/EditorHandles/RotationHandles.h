#pragma once
// The rotation handles the editor shows next to a selected object, edits through the object drag tool
// (EditorHandles.h tells the protocol). Main thread.
#include "Game/EditorHandles/EditorHandles.h"

#include <cstdint>

namespace Brenvik
{
// The start angle of the owner's RotationMover. It sits 9 units from the owner's centre in the direction of
// startAngle; a drag sets startAngle to the pointer's direction in whole degrees, 0 to 359 (halves to
// even), and poses the mover's parts again.
class AngleHandle final : public ValueEditHandle
{
    SCRIPT_CLASS(AngleHandle, ValueEditHandle)

public:
    static constexpr float kRadius = 9.0f;

    void OnResolved() override;
    void PlaceHandle();
    // startAngle for a signed angle from the owner's x axis.
    static int32_t StartAngleFor(float signedAngle);

    Ref<RotationMover> rotationMover;
    QuarnEngine::Vector2 handleOffset{};
    int32_t savedAngle = 0;

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) override;
    QuarnEngine::Vector3 SaveAndGetStart() override;
    void ApplyDrag(QuarnEngine::Vector2 world) override;
    void Restore() override;
};

// The owner's z rotation in steps of stepDegrees. It sits 6.8 units from the centre, angleOffset degrees
// clockwise from the owner's up direction, turning with the owner; a drag snaps the rotation to the step
// nearest the pointer's direction, so that a pointer in the handle's own direction keeps the rotation.
class StepRotationHandle final : public ValueEditHandle
{
    SCRIPT_CLASS(StepRotationHandle, ValueEditHandle)

public:
    static constexpr float kRadius = 6.8f;

    void OnResolved() override;
    void PlaceHandle();

    int32_t stepDegrees = 90;
    int32_t angleOffset = 135;
    QuarnEngine::Vector2 handleOffset{};
    Ref<QuarnEngine::Transform> rotatedTransform;
    QuarnEngine::Vector3 savedEulerAngles{};

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) override;
    QuarnEngine::Vector3 SaveAndGetStart() override;
    void ApplyDrag(QuarnEngine::Vector2 world) override;
    void Restore() override;
};
} // namespace Brenvik
