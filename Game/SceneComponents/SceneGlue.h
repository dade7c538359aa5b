#pragma once
// Small components that level and menu scenes use as glue.
// CameraStartMarker: once the scene start sequencer is done, the game camera moves over this object
// (its own depth kept), once. ValueEventSource reports values and resets; AnimatorValueFeedback plays an
// animator reaction to each. StateRendererSwitch: on entering its animator state, the renderer on the
// animator's object is switched. TransformProxy: the own transform's local values as plain operations.
// EmptyComponent: nothing of its own. TextListHolder: the scene's one list of texts. Main thread.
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

class ValueEventSource final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ValueEventSource, Ostrevan::ExtendedBehaviour)

public:
    void Report(float value)
    {
        if (Ref<System::Action<float>> handlers = ValueReported)
            handlers->Invoke(value);
    }
    void Reset()
    {
        if (Ref<System::Action<>> handlers = ResetReported)
            handlers->Invoke();
    }

    SCRIPT_EVENT(ValueReported, System::Action<float>)
    SCRIPT_EVENT(ResetReported, System::Action<>)
};

class AnimatorValueFeedback final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(AnimatorValueFeedback, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    // "Value" = value, "Level" = 0 while storedCount is below threshold, else threshold; trigger "React"
    // set and "Reset" reset. OnReset sets "Reset".
    void OnValue(float value);
    void OnReset();

    Ref<ValueEventSource> source;
    Ref<QuarnEngine::Animator> animator;
    int32_t threshold = 0;
    int32_t storedCount = 0;

    SCRIPT_HIDDEN static constexpr const char* kValueParameter = "Value";
    SCRIPT_HIDDEN static constexpr const char* kLevelParameter = "Level";
    SCRIPT_HIDDEN static constexpr const char* kReactTrigger = "React";
    SCRIPT_HIDDEN static constexpr const char* kResetTrigger = "Reset";
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};

class StateRendererSwitch final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(StateRendererSwitch, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<QuarnEngine::Animator> animator, QuarnEngine::AnimatorStateInfo stateInfo, int32_t layerIndex);

    bool enable = true;
};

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

class EmptyComponent final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EmptyComponent, QuarnEngine::MonoBehaviour)
};

class TextListHolder final : public Ostrevan::SingletonMonoBehaviour<TextListHolder>
{
    SCRIPT_CLASS(TextListHolder, Ostrevan::SingletonMonoBehaviour<TextListHolder>)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<System::String>> entries;
};
} // namespace Brenvik
