#include "Game/Simulation/SimulationRoutine.h"

#include "Game/Simulation/SimulationStepper.h"
#include "ScriptAPI/GameObject.h"

namespace Brenvik
{
void SimulationRoutine::Ctor(Ref<QuarnEngine::Component> owner_, Ref<System::Collections::IEnumerator> body_)
{
    QuarnEngine::PollingYieldInstruction::Ctor();
    owner = owner_;
    if (owner_)
        ownerObject = owner_->get_gameObject();
    body = body_;
    SimulationStepper::get_Instance()->AddRoutine(Ref<SimulationRoutine>(this));
}
} // namespace Brenvik
