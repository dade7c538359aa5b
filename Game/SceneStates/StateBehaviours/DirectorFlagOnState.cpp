/*
 * Passes its one configured value to the director's SetAnimatorFlags on state entry, ignoring the
 * entering animator.
 */
#include "Game/SceneStates/StateBehaviours/DirectorFlagOnState.h"

#include "Game/SceneStates/StateBehaviours/StateBehaviourTargets.h"

namespace Brenvik
{
void DirectorFlagOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    StateBehaviourTargets::TheDirector()->SetAnimatorFlags(value);
}
} // namespace Brenvik
