/*
 * Passes the configured trigger to the animator; without an animator or a trigger name nothing
 * happens.
 */
#include "Game/Spawners/StateAnimatorTrigger.h"

#include "ScriptAPI/Animation/Animator.h"

namespace Brenvik
{
void StateAnimatorTrigger::OnEnterOverlayOne()
{
    if (animator && !System::String::IsNullOrEmpty(triggerName.Get()))
        animator->SetTrigger(triggerName);
}
} // namespace Brenvik
