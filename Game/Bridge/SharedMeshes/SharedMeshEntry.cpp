/*
 * Without a configured mesh or an earlier copy, GetInstance gives null instead of cloning.
 */
#include "Game/Bridge/SharedMeshes/SharedMeshEntry.h"

namespace Brenvik
{
Ref<QuarnEngine::Mesh> SharedMeshEntry::GetInstance()
{
    if (!instance && mesh)
        instance = QuarnEngine::Object::Instantiate(mesh);
    return instance;
}
} // namespace Brenvik
