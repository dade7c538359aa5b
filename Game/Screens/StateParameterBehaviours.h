#pragma once
// Animator parameters set from outside the animation: state behaviours that set an integer (fixed, drawn
// at random, or read from the nearest NamedIntTable above the animator) or a random float, play a sound
// or re-arm a vehicle's wreck effects, as their state is entered; a driver that sets parameters from the
// UI state model's rules; and a setter that copies a number into a renderer's shared material. Main
// thread.
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Collections/WeightedRandomList.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Renderer.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

// Integers by name for the state behaviours below it; a missing key logs an error and reads 0.
class NamedIntTable final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(NamedIntTable, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    int32_t Get(Ref<System::String> key);
    void Set(Ref<System::String> key, int32_t value);

    Ref<System::Collections::Generic::List<System::String>> keys;
    Ref<System::Collections::Generic::List<int32_t>> values;
};

class NamedIntParameterBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(NamedIntParameterBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> parameterName;
    Ref<System::String> key;
};

// Re-arms the vehicle wreck effects above the animator (their enable set-up runs again).
class RearmWreckStateBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(RearmWreckStateBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);
};

class IntParameterBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(IntParameterBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> parameterName;
    int32_t value = 0;
};

// 0 to maxExclusive - 1 evenly, or with useWeights the index of a weight drawn by weight. The weights
// are read once, at the first entry.
class RandomIntParameterBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(RandomIntParameterBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    void Ctor();
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> parameterName;
    int32_t maxExclusive = 0;
    bool useWeights = false;
    Ref<System::Collections::Generic::List<float>> weights;
    Ref<Ostrevan::WeightedRandomList<int32_t>> weightedChoices;
    int32_t lastValue = 0;
};

class RandomFloatParameterBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(RandomFloatParameterBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> parameterName;
    float minValue = 0.0f;
    float maxValue = 0.0f;
};

class StateSoundBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(StateSoundBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kSound = "state_enter";

    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);
};

// Applied when enabled and after every update, so a value animated or set by script is seen each frame.
class MaterialFloatSetter final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MaterialFloatSetter, QuarnEngine::MonoBehaviour)

public:
    void OnEnable();
    void LateUpdate();
    void Apply();

    SCRIPT_ATTR(FormerlySerializedAs("name")) Ref<System::String> propertyName;
    float value = 0.0f;
    SCRIPT_ATTR(FormerlySerializedAs("renderer")) Ref<QuarnEngine::Renderer> targetRenderer;
};

// When the UI state key holds the value, the parameter takes the integer.
class SCRIPT_ATTR(Serializable) UiStateCondition final : public System::Object
{
    SCRIPT_CLASS(UiStateCondition, System::Object)

public:
    Ref<System::String> key;
    Ref<System::String> value;
};

class SCRIPT_ATTR(Serializable) UiStateParameterRule final : public System::Object
{
    SCRIPT_CLASS(UiStateParameterRule, System::Object)

public:
    Ref<UiStateCondition> condition;
    Ref<System::String> parameterName;
    int32_t value = 0;
};

class SCRIPT_ATTR(Serializable) AnimatorUiStateBinding final : public System::Object
{
    SCRIPT_CLASS(AnimatorUiStateBinding, System::Object)

public:
    void Ctor();

    Ref<Animator> animator;
    Ref<System::Collections::Generic::List<UiStateParameterRule>> rules;
};

// Sets its animators' parameters from the UI state model at every change of it, rule by rule in order
// (the last matching rule for a parameter wins; no match changes nothing).
class UiStateAnimatorDriver final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(UiStateAnimatorDriver, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<AnimatorUiStateBinding>> bindings;
    Ref<UiStateModel> uiStates;
};
} // namespace Brenvik
