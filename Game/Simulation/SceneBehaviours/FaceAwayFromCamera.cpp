/*
 * Works from the two positions alone, so the camera's own rotation has no effect.
 */
#include "Game/Simulation/SceneBehaviours/FaceAwayFromCamera.h"

#include "Game/PhysicsComponents/FarseerWorld.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void FaceAwayFromCamera::Face()
{
    Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main();
    if (!camera)
        ScriptRuntime::ThrowNullReference();
    Ref<QuarnEngine::Transform> transform = get_transform();
    // Object minus camera: with the camera at the origin and the object at (0, 0, 5), forward
    // becomes (0, 0, 5).
    const QuarnEngine::Vector3 away = transform->get_position() - camera->get_transform()->get_position();
    transform->set_rotation(QuarnEngine::Quaternion::LookRotation(away));
}
} // namespace Brenvik
