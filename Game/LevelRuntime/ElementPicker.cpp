/*
 * Converts the screen point to model space and asks the bridge controller for a joint first, then
 * a link.
 */
#include "Game/LevelRuntime/ElementPicker.h"

#include "Game/LevelRuntime/BridgeController.h"
#include "Game/LevelRuntime/BridgeJoint.h"
#include "Game/LevelRuntime/BridgeLink.h"

namespace Brenvik
{
Ref<BridgeElement> ElementPicker::PickAt(QuarnEngine::Vector3 screenPoint, int32_t parameter, float radiusScale)
{
    // Stored before any return, so Pick can repeat this point even after a miss.
    pointer = screenPoint;
    if (!controller)
        controller = BridgeController::DoesInstanceExist() ? BridgeController::get_Instance() : nullptr;
    if (!controller)
        return nullptr;
    const Vector2 point = controller->ScreenToModel(screenPoint);
    Vector2 found{};
    // A joint in range wins even over a nearer link; at scale 2 its radius is 0.98.
    if (Ref<BridgeJoint> joint =
            controller->FindNearestJoint(point, kJointRadius * radiusScale, ScriptRuntime::Out<Vector2>(found)))
        return joint;
    if (parameter == 0)
        return nullptr;
    return controller->FindNearestLink(point, kLinkRadius * radiusScale, ScriptRuntime::Out<Vector2>(found));
}
} // namespace Brenvik
