#pragma once
// An animator state behaviour that plays a sound unless the animator's muting parameter is set.
// It acts when its state is entered; its settings are scene data. Main thread.
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class SoundUnlessFlagOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(SoundUnlessFlagOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> soundName;
};
} // namespace Brenvik
