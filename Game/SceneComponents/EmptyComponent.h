#pragma once
// A component with nothing of its own, for scenes that mark an object by its presence. Main thread.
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

class EmptyComponent final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EmptyComponent, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
