#pragma once
// ServiceState: the state of the game's online service as the service plug-in reports it (3: the
// service asks for its prompt), and RunOnceMarker, a flag that lives for the application run (its object
// survives scene loads), so that something runs at most once per run. Main thread.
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

class RunOnceMarker final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(RunOnceMarker, Ostrevan::ExtendedBehaviour)

public:
    bool done = false;
};
} // namespace Brenvik
