#include "Game/Simulation/SimulationRoutine.h"

#include "Game/Simulation/SimulationStepper.h"

namespace Brenvik
{
void SimulationRoutine::Ctor(Ref<QuarnEngine::Component> owner_, Ref<System::Collections::IEnumerator> body_)
{
    QuarnEngine::PollingYieldInstruction::Ctor();
    owner = owner_;
    body = body_;
    SimulationStepper::get_Instance()->AddRoutine(Ref<SimulationRoutine>(this));
}
} // namespace Brenvik
