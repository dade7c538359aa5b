#pragma once
// RaycastSwitch: a switch component (its first field) that the ray caster of a world-space canvas on
// the same game object reads: switched off, that caster hits nothing, so only the screen's UI counts.
// WorldCanvasRaycaster: the graphic ray caster of such a canvas. The UI hit tester switches it off
// around its suspending test. Main thread.
#include "ScriptAPI/UI/EventSystems/Raycasters.h"

namespace Brenvik
{
class RaycastSwitch : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RaycastSwitch, QuarnEngine::MonoBehaviour)

public:
    bool castEnabled = true;
};

class WorldCanvasRaycaster : public QuarnEngine::UI::GraphicRaycaster
{
    SCRIPT_CLASS(WorldCanvasRaycaster, QuarnEngine::UI::GraphicRaycaster)

public:
    void Raycast(ScriptRuntime::Ref<QuarnEngine::UI::PointerEventData> eventData,
                 ScriptRuntime::Ref<QuarnEngine::UI::RaycastResults> resultAppendList) override;

    // Found on this game object at the first cast; none: always casts.
    ScriptRuntime::Ref<RaycastSwitch> castSwitch;
    bool castSwitchLooked = false;
};
} // namespace Brenvik
