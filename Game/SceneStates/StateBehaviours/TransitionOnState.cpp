/*
 * Hands its configured value to ScreenFlash::FadeThrough on each state entry, whichever animator
 * entered.
 */
#include "Game/SceneStates/StateBehaviours/TransitionOnState.h"

#include "Game/SceneStates/ScreenFlash.h"

namespace Brenvik
{
void TransitionOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    ScreenFlash::FadeThrough(value);
}
} // namespace Brenvik
