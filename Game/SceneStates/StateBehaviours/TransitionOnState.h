#pragma once
// An animator state behaviour that runs a screen transition through the screen fader.
// It acts when its state is entered; its settings are scene data. Main thread.
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

// A screen transition through the screen fader, holding value seconds.
class TransitionOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(TransitionOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    float value = 0.0f;
};
} // namespace Brenvik
