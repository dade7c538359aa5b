#pragma once
// A small component of the level scene that others test for, on the extended behaviour's life cycle;
// nothing of its own. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class EmptyBehaviourMarker final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EmptyBehaviourMarker, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
