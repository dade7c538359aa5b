/*
 * Reports the end of the vehicle on the same object as an impact, and records events handed to it
 * while enabled. OnEnable subscribes to the vehicle's Destroyed event, OnDisable unsubscribes, and
 * the handler translates the destroy info into a VehicleImpact.
 */
#include "Game/Vehicles/DrivingVehicle.h"

#include "Game/Vehicles/Vehicle.h"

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

void DrivingVehicle::OnEnable()
{
    m_Followed = GetComponent<Vehicle>();
    if (!m_Followed)
        return;
    m_DestroyedHandler = System::Action<DestroyInfo>::Bind<&DrivingVehicle::OnVehicleDestroyed>(this);
    m_Followed->add_Destroyed(m_DestroyedHandler);
}

void DrivingVehicle::OnDisable()
{
    // Needs the same handler object that was added, so the fields are cleared only afterwards.
    if (m_Followed && m_DestroyedHandler)
        m_Followed->remove_Destroyed(m_DestroyedHandler);
    m_Followed = nullptr;
    m_DestroyedHandler = nullptr;
}

void DrivingVehicle::OnVehicleDestroyed(DestroyInfo info)
{
    VehicleImpact impact;
    impact.kind = info.kind;
    impact.position = info.point;
    // Other kinds of destruction are dropped without an event.
    if ((impact.IsCrash() || impact.IsWater()) && Impact)
        Impact->Invoke(impact);
}
} // namespace Brenvik::Driving
