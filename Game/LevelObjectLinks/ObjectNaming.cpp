/*
 * Stores a name on an object through one reused component, so naming the object again overwrites
 * the earlier name.
 */
#include "Game/LevelObjectLinks/ObjectNaming.h"

namespace Brenvik
{
void ObjectNaming::SetName(Ref<QuarnEngine::GameObject> target, Ref<System::String> name)
{
    if (!target)
        return;
    Ref<ObjectNaming> naming = target->GetComponent<ObjectNaming>();
    if (!naming)
        naming = target->AddComponent<ObjectNaming>();
    naming->objectName = name;
}
} // namespace Brenvik
