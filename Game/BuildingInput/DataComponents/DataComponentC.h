#pragma once
// A component that only holds what the scene sets. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{

class DataComponentC final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentC, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
