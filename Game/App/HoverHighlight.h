#pragma once
// The least of the shared UI's hover highlight: Refresh, counted until the highlight is drawn. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class HoverHighlight : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(HoverHighlight, Ostrevan::ExtendedBehaviour)

public:
    void Refresh() { ++refreshes; }

    int32_t refreshes = 0;
};
} // namespace Brenvik
