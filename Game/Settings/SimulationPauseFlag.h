#pragma once
// SimulationPauseFlag: the level's one paused switch for the simulation. Every write notifies the
// behaviours that resolved it (callers compare first). Main thread only.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class SimulationPauseFlag final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SimulationPauseFlag, Ostrevan::ExtendedBehaviour)

public:
    // One a scene: found by its type.
    bool IsSingletonObject() override { return true; }
    bool get_IsPaused() { return isPaused; }
    void set_IsPaused(bool value)
    {
        isPaused = value;
        NotifyChanged();
    }

    bool isPaused = false;
};
} // namespace Brenvik
