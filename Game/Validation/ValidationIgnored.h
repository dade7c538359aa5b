#pragma once
// ValidationIgnored: marks an object whose colliders the level validator's path rays pass through.
// Scene data.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class ValidationIgnored final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ValidationIgnored, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
