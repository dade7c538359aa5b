#pragma once
// An animator state behaviour that sets an integer parameter to a fixed value. Main thread.
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class IntParameterBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(IntParameterBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> parameterName;
    int32_t value = 0;
};
} // namespace Brenvik
