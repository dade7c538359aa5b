#include "Game/Simulation/FacingPush.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/GameUtility.h"
#include "Game/Simulation/SimulationStepper.h"

namespace Brenvik
{
void FacingPush::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    force = 1.0f;
}

void FacingPush::OnEnable()
{
    stepper = QuarnEngine::Object::FindObjectOfType<SimulationStepper>();
    body = GetComponent<FarseerRigidbody>();
    if (!m_OnStep)
        m_OnStep = System::Action<>::Bind<&FacingPush::OnStep>(this);
    // Without a stepper in the scene this fails as any missing reference does.
    if (!stepper)
        ScriptRuntime::ThrowNullReference();
    stepper->afterStepPhase2 += m_OnStep;
}

void FacingPush::OnDisable()
{
    if (stepper && m_OnStep)
        stepper->afterStepPhase2 -= m_OnStep;
}

void FacingPush::OnStep()
{
    // MirrorSign: -1 when the object faces backwards.
    const float direction = GameUtility::MirrorSign(get_transform());
    body->AddForce(QuarnEngine::Vector2{direction * force, 0.0f});
}
} // namespace Brenvik
