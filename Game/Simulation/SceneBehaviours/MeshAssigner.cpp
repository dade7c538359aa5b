/*
 * Keeps the mesh even while there is no filter; Apply can be called again once one is set to hand
 * it over.
 */
#include "Game/Simulation/SceneBehaviours/MeshAssigner.h"

#include "Game/PhysicsComponents/FarseerWorld.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void MeshAssigner::set_mesh(Ref<QuarnEngine::Mesh> value)
{
    mesh = value;
    Apply();
}

void MeshAssigner::Apply()
{
    if (meshFilter)
        meshFilter->set_mesh(mesh);
}
} // namespace Brenvik
