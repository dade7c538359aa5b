#pragma once
// QuarnEngine.StateMachineBehaviour: the base of script classes a controller calls as one of its
// states is entered, updated each step, left, moved or runs inverse kinematics (with the animator,
// the state's record and the layer), and as a sub-state machine is entered or left (with its full
// path hash); the longer form of each also gets the controller playable. Such an object is hosted
// without a game object and gets none of a component's own callbacks (Update and the like): only
// the controller calls it. The empty bodies here are never called. Main thread.
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/AnimatorControllerPlayable.h"
#include "ScriptAPI/Animation/AnimatorStateInfo.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <cstdint>

namespace QuarnEngine
{
class StateMachineBehaviour : public ScriptableObject
{
    SCRIPT_CLASS(StateMachineBehaviour, ScriptableObject)

public:
    using Playable = Animations::AnimatorControllerPlayable;

    void OnStateEnter(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex) {}
    void OnStateUpdate(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex) {}
    void OnStateExit(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex) {}
    void OnStateMove(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex) {}
    void OnStateIK(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex) {}
    void OnStateMachineEnter(ScriptRuntime::Ref<Animator> animator, int32_t stateMachinePathHash) {}
    void OnStateMachineExit(ScriptRuntime::Ref<Animator> animator, int32_t stateMachinePathHash) {}
    void OnStateEnter(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex,
                      Playable controller)
    {
    }
    void OnStateUpdate(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex,
                       Playable controller)
    {
    }
    void OnStateExit(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex,
                     Playable controller)
    {
    }
    void OnStateMove(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex,
                     Playable controller)
    {
    }
    void OnStateIK(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex,
                   Playable controller)
    {
    }
    void OnStateMachineEnter(ScriptRuntime::Ref<Animator> animator, int32_t stateMachinePathHash, Playable controller) {}
    void OnStateMachineExit(ScriptRuntime::Ref<Animator> animator, int32_t stateMachinePathHash, Playable controller) {}
};
} // namespace QuarnEngine
