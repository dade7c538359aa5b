#pragma once
// An animator state behaviour that sets the shared float inside the windows of its state's loop.
// It acts when its state is entered; its settings are scene data. Main thread.
#include "Game/SceneStates/StateBehaviours/RandomFloatWindow.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class RandomFloatWindows final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(RandomFloatWindows, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);
    void OnStateUpdate(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::Array<RandomFloatWindow>> windows;
    bool inWindow = false;
    float fraction = 0.0f;
    int32_t loop = 0;
    int32_t previousLoop = 0;
};
} // namespace Brenvik
