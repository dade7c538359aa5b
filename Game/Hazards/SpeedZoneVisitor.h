#pragma once
// One vehicle inside a zone and its fixtures that touch it.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/DrivingVehicle.h"

#include <cstdint>

namespace Brenvik
{
class SpeedZoneVisitor final : public System::Object
{
    SCRIPT_CLASS(SpeedZoneVisitor, System::Object)

public:
    void Ctor();

    Ref<Driving::DrivingVehicle> vehicle;
    Ref<System::Collections::Generic::List<GamePhysics::Fixture>> fixtures;
};
} // namespace Brenvik
