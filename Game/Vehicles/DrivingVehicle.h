#pragma once
// Driving.DrivingVehicle: the vehicle that drives itself across the level, beside the level's Vehicle (the
// bridge's load): its state (0 driving, 1 waiting, 2 and 3 moving on, as the arrival zones read it) and
// the events handed to it, kept in order for its reactions to follow (ignored while it is disabled), and
// the two driving parameters that speed zones multiply while zoneCount is above 0, with the zone loop
// sound of that time. Main thread.
#include "Game/Simulation/IDrivingVehicle.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "Libraries/StandardScripts/Pooling/PoolableReference.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik::Driving
{
using ScriptRuntime::Ref;

class DrivingVehicle final : public QuarnEngine::MonoBehaviour, public IDrivingVehicle
{
    SCRIPT_CLASS(DrivingVehicle, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    int32_t get_VehicleState() override { return state; }
    void HandleEvent(VehicleEvent vehicleEvent) override;

    int32_t state = 0;
    Ref<System::Collections::Generic::List<VehicleEvent>> handledEvents;
    float speedParameter = 1.0f;
    QuarnEngine::Vector2 forceParameter{1.0f, 1.0f};
    int32_t zoneCount = 0;
    Ref<Ostrevan::PoolableReference<OstrevanAudio::AudioObject>> zoneSound;
};
} // namespace Brenvik::Driving
