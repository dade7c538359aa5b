/*
 * Puts a switch check in front of the ordinary graphic ray cast, leaving the result list untouched
 * while the switch is off.
 */
#include "Game/Input/WorldCanvasRaycaster.h"

#include "Game/Input/RaycastSwitch.h"

namespace Brenvik
{
void WorldCanvasRaycaster::Raycast(ScriptRuntime::Ref<QuarnEngine::UI::PointerEventData> eventData,
                                   ScriptRuntime::Ref<QuarnEngine::UI::RaycastResults> resultAppendList)
{
    if (!castSwitchLooked)
    {
        castSwitch = GetComponent<RaycastSwitch>();
        // Set even when no switch was found, so the component search is not repeated.
        castSwitchLooked = true;
    }
    if (castSwitch && !castSwitch->castEnabled)
        return;
    QuarnEngine::UI::GraphicRaycaster::Raycast(eventData, resultAppendList);
}
} // namespace Brenvik
