#pragma once
// The graphic ray caster of a world-space canvas, which hits nothing while the RaycastSwitch on its game object is off.
// The UI hit tester switches it off around its suspending test. Main thread.
#include "Game/Input/RaycastSwitch.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"

namespace Brenvik
{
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
