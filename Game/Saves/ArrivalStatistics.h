#pragma once
// ArrivalStatistics: the player's count of vehicles that reached their goal; arrival zones raise it by one
// per arrival in their goal mode, and the statistics store's first counter with it when the scene has one.
// Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Brenvik
{
class ArrivalStatistics final : public Ostrevan::Singleton<ArrivalStatistics>
{
    SCRIPT_CLASS(ArrivalStatistics, Ostrevan::Singleton<ArrivalStatistics>)

public:
    void AddArrivals(int32_t count);

    int32_t arrivals = 0;
};
} // namespace Brenvik
