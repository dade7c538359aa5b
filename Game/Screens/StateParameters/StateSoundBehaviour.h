#pragma once
// An animator state behaviour that plays a sound as its state is entered. Main thread.
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class StateSoundBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(StateSoundBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kSound = "state_enter";

    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);
};
} // namespace Brenvik
