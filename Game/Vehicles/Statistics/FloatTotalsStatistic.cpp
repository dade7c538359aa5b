/*
 * Keeps two running float totals whose setters notify listeners on a change, with a static event
 * carrying each added amount.
 */
#include "Game/Vehicles/Statistics/FloatTotalsStatistic.h"

#include "Game/Vehicles/Statistics/StatisticsDetail.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void FloatTotalsStatistic::set_FirstTotal(float v)
{
    StatisticsDetail::Change(*this, firstTotal, v);
}

void FloatTotalsStatistic::set_SecondTotal(float v)
{
    StatisticsDetail::Change(*this, secondTotal, v);
}

void FloatTotalsStatistic::Reset()
{
    firstTotal = 0.0f;
    secondTotal = 0.0f;
}

// FirstAdded fires after its total is updated and SecondAdded before, so handlers that read the
// totals depend on this order.
void FloatTotalsStatistic::AddFirst(float d)
{
    set_FirstTotal(firstTotal + d);
    if (FirstAdded)
        FirstAdded->Invoke(d);
}

void FloatTotalsStatistic::AddSecond(float d)
{
    if (SecondAdded)
        SecondAdded->Invoke(d);
    set_SecondTotal(secondTotal + d);
}
} // namespace Brenvik
