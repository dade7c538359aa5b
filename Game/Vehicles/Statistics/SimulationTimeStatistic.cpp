/*
 * Sets the milliseconds, with listeners told only if the new value differs from the old.
 */
#include "Game/Vehicles/Statistics/SimulationTimeStatistic.h"

#include "Game/Vehicles/Statistics/StatisticsDetail.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void SimulationTimeStatistic::SetValue(int32_t v)
{
    StatisticsDetail::Change(*this, milliseconds, v);
}
} // namespace Brenvik
