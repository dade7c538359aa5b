#pragma once
// An animator state behaviour that re-arms the vehicle wreck effects above the animator. Main thread.
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

// Re-arms the vehicle wreck effects above the animator (their enable set-up runs again).
class RearmWreckStateBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(RearmWreckStateBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);
};
} // namespace Brenvik
