/*
 * Copies the target into the SceneTarget at each enabling, if one is set.
 */
#include "Game/SceneRequests/SceneTargetSetter.h"

namespace Brenvik
{
void SceneTargetSetter::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    if (sceneTarget)
        sceneTarget->set_Current(target);
}
} // namespace Brenvik
