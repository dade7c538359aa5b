#pragma once
// A switch component (its first field) that the ray caster of a world-space canvas on the same game object reads:
// switched off, that caster hits nothing, so only the screen's UI counts. Main thread.
#include "ScriptAPI/UI/EventSystems/Raycasters.h"

namespace Brenvik
{
class RaycastSwitch : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RaycastSwitch, QuarnEngine::MonoBehaviour)

public:
    bool castEnabled = true;
};
} // namespace Brenvik
