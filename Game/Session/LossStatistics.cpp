/*
 * Checks that an instance exists before fetching it, then raises the counter of kind 0 or kind 3.
 */
#include "Game/Session/LossStatistics.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

void LossStatistics::ReportLoss(int32_t vehicleKind)
{
    if (!DoesInstanceExist())
        return;
    Ref<LossStatistics> statistics = get_Instance();
    if (vehicleKind == 0)
        ++statistics->vehiclesLost;
    else if (vehicleKind == 3)
        ++statistics->otherVehiclesLost;
}
} // namespace Brenvik
