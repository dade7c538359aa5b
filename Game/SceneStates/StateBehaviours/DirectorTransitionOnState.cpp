/*
 * Starts a director transition from two configured integers on state entry; any non-zero second,
 * even a negative one, means true.
 */
#include "Game/SceneStates/StateBehaviours/DirectorTransitionOnState.h"

#include "Game/SceneStates/StateBehaviours/StateBehaviourTargets.h"

namespace Brenvik
{
void DirectorTransitionOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    StateBehaviourTargets::TheDirector()->BeginTransition(first, second != 0, false);
}
} // namespace Brenvik
