#include "Libraries/AudioToolkit/CameraProjectionController.h"

#include "ScriptAPI/GameObject.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace OstrevanAudio
{
QuarnEngine::Ray CameraProjectionController::ScreenPointToRay(QuarnEngine::Vector3 screenPoint)
{
    if (!QuarnEngine::Object::op_Implicit(targetCamera))
        targetCamera = get_gameObject()->GetComponent<QuarnEngine::Camera>();
    if (!targetCamera)
        ScriptRuntime::ThrowNullReference();
    // The viewport point (screen point over the pixel size) maps back onto the same pixel, so the screen ray
    // of the point is the viewport ray.
    return targetCamera->ScreenPointToRay(QuarnEngine::Vector3{screenPoint.x, screenPoint.y, 0.0f});
}
} // namespace OstrevanAudio
