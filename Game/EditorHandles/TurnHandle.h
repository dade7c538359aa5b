#pragma once
// The sweep of the owner's RotationMover (-270..270), by whole degrees of the pointer's turn.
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
class RotationMover;

class TurnHandle final : public ValueEditHandle
{
    SCRIPT_CLASS(TurnHandle, ValueEditHandle)

public:
    static constexpr float kRadius = 6.8f;
    static constexpr int32_t kSweepLimit = 270;

    void OnResolved() override;
    // On the end of the sweep (startAngle + angle), kRadius out.
    void ComputeOffset();

    Ref<RotationMover> target;
    QuarnEngine::Vector2 offset{};
    int32_t savedTurn = 0;

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) override;
    QuarnEngine::Vector3 SaveAndGetStart() override;
    void ApplyDrag(QuarnEngine::Vector2 world) override;
    void Restore() override;
};
} // namespace Brenvik
