#pragma once
// A component that only holds what the scene sets. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{

class DataComponentD final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentD, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
