#pragma once
// BodyStateLogger: a developer logger of the rigid body on its own object. After every simulation step
// it logs the step count and the body's speed; in the frame after logRequested is set it clears the flag
// and logs one dump of the body's state (velocities, positions, inertia numbers), built in one reused text
// builder. Placed only where the scene has a simulation stepper and the object a rigid body. Main thread.
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/UiState/TextBuilder.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class BodyStateLogger final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BodyStateLogger, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kTextCapacity = 4096;

    void Start();
    void OnDestroy();
    void Update();
    void LogSpeed();
    void DumpState();

    Ref<SimulationStepper> stepper;
    Ref<FarseerRigidbody> body;
    Ref<TextBuilder> text;
    bool logRequested = false;

private:
    SCRIPT_HIDDEN Ref<System::Action<>> speedLog;
};
} // namespace Brenvik
