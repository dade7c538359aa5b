#pragma once
// An animator state behaviour that sets the shared float to a random value.
// It acts when its state is entered; its settings are scene data. Main thread.
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class RandomFloatOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(RandomFloatOnState, QuarnEngine::StateMachineBehaviour)

public:
    void Ctor();
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    float min = 1.0f;
    float max = 1.0f;
};
} // namespace Brenvik
