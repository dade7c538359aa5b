#pragma once
// An animator state behaviour that sets the scene state director's animator flags.
// It acts when its state is entered; its settings are scene data. Main thread.
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class DirectorFlagOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(DirectorFlagOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    bool value = false;
};
} // namespace Brenvik
