#pragma once
// An animator state behaviour that switches a state-animated object (and its event sounds) on or off.
// It acts when its state is entered; its settings are scene data. Main thread.
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

// Enables or disables the state-animated object, then the animation event sounds, of the descendant at
// path (a null path raises ArgumentNullException).
class BehaviourToggleOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(BehaviourToggleOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> path;
    bool enable = false;
};
} // namespace Brenvik
