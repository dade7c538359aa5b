#pragma once
// BuildInputBlocker: the level scene's switch that suspends all building input (cursor snapping, picking,
// moving, deleting) while set, for screens that cover the bridge. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class BuildInputBlocker final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BuildInputBlocker, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }

    bool blocked = false;
};
} // namespace Brenvik
