#pragma once
// An animator state behaviour that sets an integer parameter from the nearest named int table. Main thread.
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class NamedIntParameterBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(NamedIntParameterBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> parameterName;
    Ref<System::String> key;
};
} // namespace Brenvik
