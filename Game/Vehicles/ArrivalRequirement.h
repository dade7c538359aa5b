#pragma once
// ArrivalRequirement: what a level asks of its arrivals: how many entries the requirement lists (none: the
// level has no arrival goal) and how many arrivals it needs. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Brenvik
{
class ArrivalRequirement final : public Ostrevan::Singleton<ArrivalRequirement>
{
    SCRIPT_CLASS(ArrivalRequirement, Ostrevan::Singleton<ArrivalRequirement>)

public:
    int32_t get_EntryCount() { return entryCount; }
    int32_t get_RequiredCount() { return requiredCount; }

    int32_t entryCount = 0;
    int32_t requiredCount = 0;
};
} // namespace Brenvik
