#pragma once
// LossStatistics: the player's count of vehicles lost in levels. A destroyed vehicle of the player's
// own kind and of the portal-barred kind are counted apart; other kinds are not counted. The scene holds
// one; without one nothing is counted. Main thread only.
#include "Game/LevelData/VehicleKinds.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LossStatistics final : public Ostrevan::Singleton<LossStatistics>
{
    SCRIPT_CLASS(LossStatistics, Ostrevan::Singleton<LossStatistics>)

public:
    // Counts one loss of a vehicle of that kind, in the scene's statistics when there are any.
    static void ReportLoss(int32_t vehicleKind);

    int32_t vehiclesLost = 0;      // VehicleKinds::kPlayer
    int32_t otherVehiclesLost = 0; // VehicleKinds::kPortalBarred
};
} // namespace Brenvik
