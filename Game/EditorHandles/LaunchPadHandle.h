#pragma once
// The launch direction and speed of the owner's LaunchPad (angle -85..85 whole degrees from the pad's up
// axis; speed 1..100 from the pointer's distance 2..10).
#include "Game/EditorHandles/ValueEditHandle.h"
#include "Game/EditorTools/IScreenOverlay.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class LaunchPad;

class LaunchPadHandle final : public ValueEditHandle
{
    SCRIPT_CLASS(LaunchPadHandle, ValueEditHandle)

public:
    static constexpr float kAngleLimit = 85.0f;

    void OnResolved() override;
    void ComputeOffset();
    // The launch angle for a signed angle from the pad's up axis: clamped to the limit, then rounded
    // (halves to even).
    static float LaunchAngleFor(float signedAngle);

    Ref<LaunchPad> target;
    QuarnEngine::Vector2 offset{};
    float speedMin = 1.0f;
    float speedMax = 100.0f;
    float distanceMin = 2.0f;
    float distanceMax = 10.0f;
    float savedSpeed = 0.0f;
    float savedAngle = 0.0f;

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) override;
    QuarnEngine::Vector3 SaveAndGetStart() override;
    void ApplyDrag(QuarnEngine::Vector2 world) override;
    void Restore() override;
};
} // namespace Brenvik
