#include "Game/Vehicles/DrivingVehicle.h"

namespace Brenvik::Driving
{
void DrivingVehicle::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    handledEvents = ScriptRuntime::New<System::Collections::Generic::List<VehicleEvent>>();
    zoneSound = ScriptRuntime::New<Ostrevan::PoolableReference<OstrevanAudio::AudioObject>>();
}

void DrivingVehicle::HandleEvent(VehicleEvent vehicleEvent)
{
    if (!get_enabled())
        return;
    handledEvents->Add(vehicleEvent);
}
} // namespace Brenvik::Driving
