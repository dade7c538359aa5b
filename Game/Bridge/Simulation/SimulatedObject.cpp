/*
 * Ties an object's place in the simulation's step list to its enabled state. Enabling adds it
 * after the base has run, and disabling removes it before the base runs; both do nothing to the
 * list when no controller exists.
 */
#include "Game/Bridge/Simulation/SimulatedObject.h"

#include "Game/Bridge/BridgeController.h"

namespace Brenvik
{
void SimulatedObject::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    if (BridgeController::DoesInstanceExist())
        BridgeController::get_Instance()->Simulation().RegisterSimulatedObject(Ref<SimulatedObject>(this));
}

void SimulatedObject::OnDisable()
{
    if (BridgeController::DoesInstanceExist())
        BridgeController::get_Instance()->Simulation().UnregisterSimulatedObject(Ref<SimulatedObject>(this));
    Ostrevan::ExtendedBehaviour::OnDisable();
}

QuarnEngine::Vector2 SimulatedObject::GetGravity()
{
    return BridgeController::DoesInstanceExist() ? BridgeController::get_Instance()->GetGravity()
                                                 : QuarnEngine::Vector2{};
}
} // namespace Brenvik
