#pragma once
// The own transform's local values as plain operations. Main thread.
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

class TransformProxy final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TransformProxy, QuarnEngine::MonoBehaviour)

public:
    QuarnEngine::Vector3 get_LocalPosition();
    void set_LocalPosition(QuarnEngine::Vector3 value);
    QuarnEngine::Quaternion get_LocalRotation();
    void set_LocalRotation(QuarnEngine::Quaternion value);
    // With resetScaleOnRead the scale is set to one first.
    QuarnEngine::Vector3 get_LocalScale();
    void set_LocalScale(QuarnEngine::Vector3 value);

    bool resetScaleOnRead = false;
};
} // namespace Brenvik
