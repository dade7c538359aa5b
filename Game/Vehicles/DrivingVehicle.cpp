#include "Game/Vehicles/DrivingVehicle.h"

namespace Brenvik::Driving
{
void Vehicle::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    handledEvents = ScriptRuntime::New<System::Collections::Generic::List<VehicleEvent>>();
    zoneSound = ScriptRuntime::New<Ostrevan::PoolableReference<OstrevanAudio::AudioObject>>();
}

void Vehicle::HandleEvent(VehicleEvent vehicleEvent)
{
    if (!get_enabled())
        return;
    handledEvents->Add(vehicleEvent);
}
} // namespace Brenvik::Driving
