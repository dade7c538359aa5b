#pragma once
// The building-state query of the building screen's components. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{

class BuildingStateProbe final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BuildingStateProbe, Ostrevan::ExtendedBehaviour)

public:
    // Whether the level's state is one of the building states (false without a state broadcaster).
    static bool IsBuildingState();
};
} // namespace Brenvik
