#pragma once
// NonVehicleTarget: a level object other than a vehicle that a braking arrival zone notices: touching
// the zone sets reached, unless excluded is set. Plain flags, main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class NonVehicleTarget final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(NonVehicleTarget, QuarnEngine::MonoBehaviour)

public:
    bool excluded = false;
    bool reached = false;
};
} // namespace Brenvik
