#include "Game/SceneStates/StateBehaviours/PresentationAdvanceOnState.h"

#include "Game/SceneStates/PresentationService.h"
#include "Game/SceneStates/StateBehaviours/StateBehaviourTargets.h"

namespace Brenvik
{
// Makes two calls on state entry, first the service's Advance, then the director's StopSounds;
// neither depends on the animator that entered.
void PresentationAdvanceOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    PresentationService::Advance();
    StateBehaviourTargets::TheDirector()->StopSounds();
}
} // namespace Brenvik
