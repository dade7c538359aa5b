#pragma once
// A component that only holds what the scene sets. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{

class DataComponentA final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentA, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
