#pragma once
// FacingPush: pushes its object's body along the world x axis once per simulation step (after the
// stepper's second phase), with the force towards the side the object faces: -x when its rotation
// turns the forward axis to a negative z, else +x. Nothing happens while the stepper does not step.
// Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class FarseerRigidbody;
class SimulationStepper;

class FacingPush final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FacingPush, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    void OnEnable();
    void OnDisable();
    void OnStep();

    float force = 1.0f;
    Ref<SimulationStepper> stepper;
    Ref<FarseerRigidbody> body;

private:
    Ref<System::Action<>> m_OnStep;
};
} // namespace Brenvik
