/*
 * Tags a game object with a prefab name, reusing a component already there so the last name wins.
 */
#include "Game/LevelLoading/CloneOrigin.h"

namespace Brenvik
{
Ref<CloneOrigin> CloneOrigin::Attach(Ref<QuarnEngine::GameObject> target, Ref<System::String> name)
{
    Ref<CloneOrigin> origin = target->GetComponent<CloneOrigin>();
    if (!origin)
        origin = target->AddComponent<CloneOrigin>();
    origin->originName = name;
    return origin;
}
} // namespace Brenvik
