/*
 * Carries out the work of four independent behaviours; three are driven by engine callbacks, while
 * the mesh one acts only when its setter or Apply is called.
 */
#include "Game/Simulation/SmallSceneComponents.h"

#include "Game/PhysicsComponents/FarseerWorld.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void PhysicsResetKey::Prepare()
{
    snapshot = GetComponent<TransformSnapshot>();
    if (!snapshot)
        snapshot = get_gameObject()->AddComponent<TransformSnapshot>();
    snapshot->Save();
}

void PhysicsResetKey::CheckKeys()
{
    using QuarnEngine::KeyCode;
    if (QuarnEngine::Input::GetKeyDownInt(static_cast<KeyCode>(kResetKey)) ||
        QuarnEngine::Input::GetKeyDownInt(static_cast<KeyCode>(kEscapeKey)))
        ResetPhysics();
}

void PhysicsResetKey::ResetPhysics()
{
    Ref<FarseerWorld> world = FarseerWorld::get_Instance();
    // The transforms go back while no world exists, so the new world starts from the restored
    // poses.
    world->DestroyWorld();
    snapshot->Restore();
    world->CreateWorld(true);
}

void CanvasCameraAssigner::AssignCamera()
{
    // IsNull holds only for a reference never set; the plain test below is also false for a
    // destroyed canvas, which therefore passes here and reaches the lookup.
    if (canvas.IsNull())
        ScriptRuntime::ThrowNullReference();
    if (canvas && canvas->get_worldCamera())
        return;
    if (!canvas)
        canvas = GetComponent<QuarnEngine::Canvas>();
    if (canvas)
        canvas->set_worldCamera(QuarnEngine::Camera::get_main());
}

void FaceAwayFromCamera::Face()
{
    Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main();
    if (!camera)
        ScriptRuntime::ThrowNullReference();
    Ref<QuarnEngine::Transform> transform = get_transform();
    const QuarnEngine::Vector3 away = transform->get_position() - camera->get_transform()->get_position();
    transform->set_rotation(QuarnEngine::Quaternion::LookRotation(away));
}

void MeshAssigner::set_mesh(Ref<QuarnEngine::Mesh> value)
{
    // The mesh is stored even without a filter, so Apply can push it once meshFilter is set.
    mesh = value;
    Apply();
}

void MeshAssigner::Apply()
{
    if (meshFilter)
        meshFilter->set_mesh(mesh);
}
} // namespace Brenvik
