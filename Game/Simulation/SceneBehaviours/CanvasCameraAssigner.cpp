/*
 * Leaves early while the canvas has a camera, so the lookups run only when one is missing.
 */
#include "Game/Simulation/SceneBehaviours/CanvasCameraAssigner.h"

#include "Game/PhysicsComponents/FarseerWorld.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void CanvasCameraAssigner::AssignCamera()
{
    // IsNull tests the bare reference; the bool tests below are also false for a destroyed canvas.
    if (canvas.IsNull())
        ScriptRuntime::ThrowNullReference();
    if (canvas && canvas->get_worldCamera())
        return;
    if (!canvas)
        canvas = GetComponent<QuarnEngine::Canvas>();
    if (canvas)
        canvas->set_worldCamera(QuarnEngine::Camera::get_main());
}
} // namespace Brenvik
