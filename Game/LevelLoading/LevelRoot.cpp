/*
 * Looks the scene's level root up on demand and caches it, and raises the class-wide Built event
 * to its current subscribers.
 */
#include "Game/LevelLoading/LevelRoot.h"

namespace Brenvik
{
Ref<LevelRoot> LevelRoot::Find()
{
    if (!s_Instance)
        s_Instance = QuarnEngine::Object::FindObjectOfType<LevelRoot>();
    return s_Instance;
}

void LevelRoot::RaiseBuilt()
{
    if (Ref<System::Action<>> listeners = built; !listeners.IsNull())
        listeners->Invoke();
}
} // namespace Brenvik
