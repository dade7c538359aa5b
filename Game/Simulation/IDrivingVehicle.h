#pragma once
// IDrivingVehicle: the driving vehicle (Game/Vehicles, above this area) as the simulation's
// components reach it: its state (a number of the vehicle's own) and its handling of events. Main
// thread.
#include "Game/Simulation/VehicleEvent.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class IDrivingVehicle
{
    SCRIPT_INTERFACE(IDrivingVehicle)

public:
    virtual int32_t get_VehicleState() = 0;
    // Ignored while the vehicle is disabled.
    virtual void HandleEvent(VehicleEvent vehicleEvent) = 0;
};
} // namespace Brenvik
