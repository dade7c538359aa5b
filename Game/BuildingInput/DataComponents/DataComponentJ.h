#pragma once
// A component that only holds what the scene sets. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{

class DataComponentJ final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentJ, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
