/*
 * Raises at most one counter per call, and asks whether the instance exists before fetching it.
 */
#include "Game/Saves/LossStatistics.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

void LossStatistics::ReportLoss(int32_t vehicleKind)
{
    if (!DoesInstanceExist())
        return;
    Ref<LossStatistics> statistics = get_Instance();
    if (vehicleKind == VehicleKinds::kPlayer)
        ++statistics->vehiclesLost;
    else if (vehicleKind == VehicleKinds::kPortalBarred)
        ++statistics->otherVehiclesLost;
}
} // namespace Brenvik
