#pragma once
// IControllerCursor: the level scene's building cursor as the areas below it meet it: the pointer input,
// the camera moves and the bridge's own pickers ask it to update (snap or follow the pointer), where it
// is on the screen and which bridge part lies under a screen point. Implemented by the controller cursor
// of the building input, above them. Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class IControllerCursor
{
    SCRIPT_INTERFACE(IControllerCursor)

public:
    // Snaps while building and allowed, else follows the pointer; radiusScale scales the snap radius for
    // this call only.
    virtual void UpdateCursor(bool skipJoints, float radiusScale) = 0;
    // The bridge part under a screen point (a joint within the snap radius, else a link within its 0.8),
    // or null.
    virtual ScriptRuntime::Ref<System::Object> TargetAt(QuarnEngine::Vector2 screenPoint) = 0;
    // The cursor's world position on the screen.
    virtual QuarnEngine::Vector2 get_ScreenPosition() = 0;
};

namespace ControllerCursorLookup
{
// The scene's registered cursor, else null.
ScriptRuntime::Ref<IControllerCursor> Find();
} // namespace ControllerCursorLookup
} // namespace Brenvik
