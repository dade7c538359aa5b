#pragma once
// An animator state behaviour that offsets the scene state director's camera and objects.
// It acts when its state is entered; its settings are scene data. Main thread.
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class DirectorOffsetOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(DirectorOffsetOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    QuarnEngine::Vector3 cameraOffset{};
    QuarnEngine::Vector3 objectOffset{};
};
} // namespace Brenvik
