#pragma once
// Driving.Vehicle: the vehicle that drives itself across the level, beside the level's Vehicle (the
// bridge's load): its state (0 driving, 1 waiting, 2 and 3 moving on, as the arrival zones read it) and
// the events handed to it, kept in order for its reactions to follow (ignored while it is disabled).
// Main thread.
#include "Game/Simulation/IDrivingVehicle.h"
#include "ScriptAPI/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik::Driving
{
using ScriptRuntime::Ref;

class Vehicle final : public QuarnEngine::MonoBehaviour, public IDrivingVehicle
{
    SCRIPT_CLASS(Vehicle, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    int32_t get_VehicleState() override { return state; }
    void HandleEvent(VehicleEvent vehicleEvent) override;

    int32_t state = 0;
    Ref<System::Collections::Generic::List<VehicleEvent>> handledEvents;
};
} // namespace Brenvik::Driving
