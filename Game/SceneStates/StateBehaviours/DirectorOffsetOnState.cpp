/*
 * Hands both configured offsets to the director on state entry, camera first, then objects; a zero
 * vector is passed on like any other.
 */
#include "Game/SceneStates/StateBehaviours/DirectorOffsetOnState.h"

#include "Game/SceneStates/SceneStateDirector.h"
#include "Game/SceneStates/StateBehaviours/StateBehaviourTargets.h"

namespace Brenvik
{
void DirectorOffsetOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    Ref<SceneStateDirector> director = StateBehaviourTargets::TheDirector();
    director->OffsetCamera(cameraOffset);
    director->OffsetObjects(objectOffset);
}
} // namespace Brenvik
