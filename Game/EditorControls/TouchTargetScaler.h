#pragma once
// A component of the editor scene that widens its object by half while the player uses touch, so that a finger hits it,
// and has its box colliders rebuilt after each change. Main thread.
#include "Game/UiState/TypedUiVisibilityController.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
class FarseerBoxCollider;
class InputModeController;

class TouchTargetScaler final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TouchTargetScaler, Ostrevan::ExtendedBehaviour)

public:
    // The x scale while the input is touch.
    SCRIPT_HIDDEN static constexpr float kTouchWidening = 1.5f;

    // Keeps the scale and the child box colliders, which stay off until a body is there for them.
    void Awake() override;
    Ref<System::Object> OnInitialize() override;
    // The width by the input mode, then every collider's shape again.
    void OnRefresh() override;

    Ref<InputModeController> inputMode;
    Ref<System::Array<FarseerBoxCollider>> colliders;
    QuarnEngine::Vector3 baseScale{1.0f, 1.0f, 1.0f};

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
