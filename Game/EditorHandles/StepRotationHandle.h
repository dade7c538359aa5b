#pragma once
// The owner's z rotation in steps of stepDegrees. It sits 6.8 units from the centre, angleOffset degrees
// clockwise from the owner's up direction, turning with the owner; a drag snaps the rotation to the step
// nearest the pointer's direction, so that a pointer in the handle's own direction keeps the rotation.
#include "Game/EditorHandles/ValueEditHandle.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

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
