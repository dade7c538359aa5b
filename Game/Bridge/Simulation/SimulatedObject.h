#pragma once
// SimulatedObject: a component stepped by the bridge controller after the links and joints in every
// simulation step. It registers with the controller while enabled, reads the controller's gravity, and
// carries a per-step flag that the controller clears before each step. Main thread only.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

namespace Brenvik
{
class SimulatedObject : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SimulatedObject, Ostrevan::ExtendedBehaviour)

public:
    void OnEnable();
    void OnDisable();
    // The controller's gravity (model units), zero without a controller.
    QuarnEngine::Vector2 GetGravity();
    virtual void SimulationStep() { ++stepsTaken; }

    bool steppedThisStep = false;
    int32_t stepsTaken = 0;
};
} // namespace Brenvik
