#pragma once
// Driving.DrivingVehicle: the vehicle that drives itself across the level, beside the level's Vehicle (the
// bridge's load): its state (0 driving, 1 waiting, 2 and 3 moving on, as the arrival zones read it) and
// the events handed to it, kept in order for its reactions to follow (ignored while it is disabled), and
// the two driving parameters that speed zones multiply while zoneCount is above 0, with the zone loop
// sound of that time. It reports the impacts that wreck it (Impact): the destructions of the level's
// Vehicle on its object for a crash, a fall into water or a wrong portal, as their reason and point.
// Main thread.
#include "Game/Simulation/IDrivingVehicle.h"
#include "Game/Vehicles/DestroyInfo.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "Libraries/StandardScripts/Pooling/PoolableReference.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
class Vehicle;
}

namespace Brenvik::Driving
{
using ScriptRuntime::Ref;

// What wrecked the vehicle: the destruction's reason and its world point.
struct VehicleImpact
{
    SCRIPT_STRUCT(VehicleImpact)

    // The destruction reasons of a crash (the wrong portal among them) and of the fall into water.
    SCRIPT_HIDDEN static constexpr int32_t kCrashKinds[] = {2, 3, 5, 10, DestroyInfo::kWrongPortal};
    static constexpr int32_t kWaterKind = 6;

    int32_t kind = 0;
    QuarnEngine::Vector2 position{};

    bool IsCrash() const
    {
        for (int32_t crash : kCrashKinds)
            if (kind == crash)
                return true;
        return false;
    }
    bool IsWater() const { return kind == kWaterKind; }
};

class DrivingVehicle final : public QuarnEngine::MonoBehaviour, public IDrivingVehicle
{
    SCRIPT_CLASS(DrivingVehicle, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    int32_t get_VehicleState() override { return state; }
    void HandleEvent(VehicleEvent vehicleEvent) override;
    // Engine messages: the level's Vehicle on the object is followed while enabled.
    void OnEnable();
    void OnDisable();
    // Raises Impact for the reasons that wreck a vehicle; the others are not reported.
    void OnVehicleDestroyed(DestroyInfo info);

    SCRIPT_EVENT(Impact, System::Action<VehicleImpact>)

    int32_t state = 0;
    Ref<System::Collections::Generic::List<VehicleEvent>> handledEvents;
    float speedParameter = 1.0f;
    QuarnEngine::Vector2 forceParameter{1.0f, 1.0f};
    int32_t zoneCount = 0;
    Ref<Ostrevan::PoolableReference<OstrevanAudio::AudioObject>> zoneSound;

private:
    Ref<Vehicle> m_Followed;
    Ref<System::Action<DestroyInfo>> m_DestroyedHandler;
};
} // namespace Brenvik::Driving
