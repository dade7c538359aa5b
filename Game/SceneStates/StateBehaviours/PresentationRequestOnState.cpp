/*
 * Forwards four configured values to the director on state entry; mode is declared first but
 * passed third, after first and second.
 */
#include "Game/SceneStates/StateBehaviours/PresentationRequestOnState.h"

#include "Game/SceneStates/StateBehaviours/StateBehaviourTargets.h"

namespace Brenvik
{
void PresentationRequestOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    StateBehaviourTargets::TheDirector()->RequestPresentation(first, second, mode, delay);
}
} // namespace Brenvik
