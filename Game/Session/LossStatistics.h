#pragma once
// LossStatistics: the player's count of vehicles lost in levels. A destroyed vehicle of kind 0 (the
// player's own vehicles) and of kind 3 are counted apart; other kinds are not counted. The scene holds
// one; without one nothing is counted. Main thread only.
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

    int32_t vehiclesLost = 0;      // kind 0
    int32_t otherVehiclesLost = 0; // kind 3
};
} // namespace Brenvik
