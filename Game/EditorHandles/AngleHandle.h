#pragma once
// The start angle of the owner's RotationMover. It sits 9 units from the owner's centre in the direction of
// startAngle; a drag sets startAngle to the pointer's direction in whole degrees, 0 to 359 (halves to
// even), and poses the mover's parts again.
#include "Game/EditorHandles/ValueEditHandle.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class RotationMover;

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
} // namespace Brenvik
