/*
 * Draws one number on each state entry and writes it to the animator's shared float.
 */
#include "Game/SceneStates/StateBehaviours/RandomFloatOnState.h"

#include "Game/SceneStates/StateBehaviours/StateBehaviourTargets.h"
#include "ScriptAPI/Core/Random.h"

namespace Brenvik
{
void RandomFloatOnState::Ctor()
{
    StateMachineBehaviour::Ctor();
    // With both bounds at 1 the draw gives 1 until other settings are supplied.
    min = 1.0f;
    max = 1.0f;
}

void RandomFloatOnState::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    StateBehaviourTargets::SetSharedFloat(animator, QuarnEngine::Random::Range(min, max));
}
} // namespace Brenvik
