#pragma once
// A scene's camera start: once the scene start sequencer is done, the game camera moves over this object (its own
// depth kept), once. Main thread.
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

class CameraStartMarker final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CameraStartMarker, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void MoveCamera();

    Ref<GameCamera> cameraRig;
    Ref<SceneStartSequencer> sequencer;

    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
