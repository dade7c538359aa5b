#pragma once
// An animator state behaviour that advances the presentation service and stops the director's sounds.
// It acts when its state is entered; its settings are scene data. Main thread.
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class PresentationAdvanceOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(PresentationAdvanceOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);
};
} // namespace Brenvik
