#pragma once
// A component that only holds what the scene sets. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{

class DataComponentH final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentH, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
