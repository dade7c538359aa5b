#pragma once
// ServiceState: the state of the game's online service as the service plug-in reports it (3: the service asks
// for its prompt). Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class ServiceState final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ServiceState, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kPromptWanted = 3;
    int32_t state = 0;
};
} // namespace Brenvik
