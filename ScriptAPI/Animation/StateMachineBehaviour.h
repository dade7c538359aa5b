#pragma once
// QuarnEngine.StateMachineBehaviour: the base of script classes an animator state calls as it is
// entered, updated each step and left, with the animator, the state's record and the layer. Such an
// object is hosted without a game object and gets none of a component's own callbacks (Update and the
// like): only the animator calls it. The empty bodies here are never called. Main thread.
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/AnimatorStateInfo.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <cstdint>

namespace QuarnEngine
{
class StateMachineBehaviour : public ScriptableObject
{
    SCRIPT_CLASS(StateMachineBehaviour, ScriptableObject)

public:
    void OnStateEnter(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex) {}
    void OnStateUpdate(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex) {}
    void OnStateExit(ScriptRuntime::Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex) {}
};
} // namespace QuarnEngine
