#pragma once
// RunOnceMarker: a flag that lives for the application run (its object survives scene loads), so that something
// runs at most once per run. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class RunOnceMarker final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(RunOnceMarker, Ostrevan::ExtendedBehaviour)

public:
    bool done = false;
};
} // namespace Brenvik
