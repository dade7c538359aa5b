#pragma once
// An animator state behaviour that sets a float parameter drawn at random. Main thread.
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class RandomFloatParameterBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(RandomFloatParameterBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> parameterName;
    float minValue = 0.0f;
    float maxValue = 0.0f;
};
} // namespace Brenvik
