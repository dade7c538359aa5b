#pragma once
// HoverHighlight: the shared UI's hover highlight. Nothing draws it, so Refresh is only counted. Main thread.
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
