/*
 * Adds the given count to the running total and passes the same count to the store if one exists.
 */
#include "Game/Saves/ArrivalStatistics.h"

#include "Game/Saves/StatisticsStore.h"

namespace Brenvik
{
void ArrivalStatistics::AddArrivals(int32_t count)
{
    arrivals += count;
    if (StatisticsStore::DoesInstanceExist())
        StatisticsStore::get_Instance()->Add(StatisticId::kCount1, count);
}
} // namespace Brenvik
