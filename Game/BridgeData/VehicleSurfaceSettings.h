#pragma once
// VehicleSurfaceSettings: the scene's settings of how drivable links carry vehicles: the damping
// factor of a vehicle's speed along the surface normal. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{
class VehicleSurfaceSettings final : public Ostrevan::Singleton<VehicleSurfaceSettings>
{
    SCRIPT_CLASS(VehicleSurfaceSettings, Ostrevan::Singleton<VehicleSurfaceSettings>)

public:
    float normalDamping = 1.0f;
};
} // namespace Brenvik
