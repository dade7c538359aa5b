/*
 * Records the transforms once at start and, on a key press, rebuilds the physics world around
 * them.
 */
#include "Game/Simulation/SceneBehaviours/PhysicsResetKey.h"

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

// Either key is enough, and both going down in one frame still cause a single reset.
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
    // The transforms go back between the two world calls, so the new world is made with the saved
    // placement already restored.
    world->DestroyWorld();
    snapshot->Restore();
    world->CreateWorld(true);
}
} // namespace Brenvik
