/*
 * Stores the count through the shared Change step, which ignores an unchanged value.
 */
#include "Game/Vehicles/Statistics/CountStatistic.h"

#include "Game/Vehicles/Statistics/StatisticsDetail.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void CountStatistic::SetValue(int32_t v)
{
    StatisticsDetail::Change(*this, value, v);
}
} // namespace Brenvik
