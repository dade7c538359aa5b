#pragma once
// On entering its animator state, the renderer on the animator's object is switched on or off. Main thread.
#include "Game/Camera/GameCamera.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class StateRendererSwitch final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(StateRendererSwitch, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<QuarnEngine::Animator> animator, QuarnEngine::AnimatorStateInfo stateInfo, int32_t layerIndex);

    bool enable = true;
};
} // namespace Brenvik
