#pragma once
// One scene state a stage participant treats specially (scene data): its delay, whether it is entered
// without animation, whether the object is shown in it and the rotation of its move directions.
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class SCRIPT_ATTR(Serializable) ParticipantStateSettings : public System::Object
{
    SCRIPT_CLASS(ParticipantStateSettings, System::Object)

public:
    int32_t state = 0;
    float delay = 0.0f; // seconds before the animation into the state
    bool instant = false;
    bool visible = true;
    QuarnEngine::Vector3 directionRotation{}; // Euler angles in degrees
};
} // namespace Brenvik
