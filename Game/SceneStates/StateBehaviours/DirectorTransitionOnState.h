#pragma once
// An animator state behaviour that begins a transition of the scene state director.
// It acts when its state is entered; its settings are scene data. Main thread.
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class DirectorTransitionOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(DirectorTransitionOnState, QuarnEngine::StateMachineBehaviour)

public:
    // BeginTransition (first, second as the restart flag, not interrupted).
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    int32_t first = 0;
    int32_t second = 0;
};
} // namespace Brenvik
