#pragma once
// An animator state behaviour that requests a presentation of the director.
// It acts when its state is entered; its settings are scene data. Main thread.
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class PresentationRequestOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(PresentationRequestOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    int32_t mode = 0;
    int32_t first = 0;
    int32_t second = 0;
    float delay = 0.0f;
};
} // namespace Brenvik
