#pragma once
// QuarnEngine.Animator: the script face of the engine's animator component: its parameters by name
// (float, int, bool, trigger), the state of each layer, playing a state, an explicit step and its
// controller, and the name hash that identifies parameters, states and tags. A destroyed animator
// raises NullReferenceException. Main thread (StringToHash: any thread).
#include "ScriptAPI/Animation/AnimatorStateInfo.h"
#include "ScriptAPI/Core/Behaviour.h"

#include <cstdint>

namespace QuarnEngine
{
class RuntimeAnimatorController;

// Which state of a layer GetAnimatorStateInfo describes.
enum class StateInfoIndex : int32_t
{
    CurrentState = 0,
    NextState = 1,
    LastState = 2,
    InterruptedState = 3,
};

class Animator : public Behaviour
{
    SCRIPT_CLASS(Animator, Behaviour)

public:
    void SetTrigger(ScriptRuntime::Ref<System::String> name) { SetTriggerString(name); }
    void ResetTrigger(ScriptRuntime::Ref<System::String> name) { ResetTriggerString(name); }
    void SetBool(ScriptRuntime::Ref<System::String> name, bool value) { SetBoolString(name, value); }
    bool GetBool(ScriptRuntime::Ref<System::String> name) { return GetBoolString(name); }
    void SetInteger(ScriptRuntime::Ref<System::String> name, int32_t value) { SetIntegerString(name, value); }
    int32_t GetInteger(ScriptRuntime::Ref<System::String> name) { return GetIntegerString(name); }
    void SetFloat(ScriptRuntime::Ref<System::String> name, float value) { SetFloatString(name, value); }
    float GetFloat(ScriptRuntime::Ref<System::String> name) { return GetFloatString(name); }
    void SetTriggerString(ScriptRuntime::Ref<System::String> name);
    void ResetTriggerString(ScriptRuntime::Ref<System::String> name);
    void SetBoolString(ScriptRuntime::Ref<System::String> name, bool value);
    bool GetBoolString(ScriptRuntime::Ref<System::String> name);
    void SetIntegerString(ScriptRuntime::Ref<System::String> name, int32_t value);
    int32_t GetIntegerString(ScriptRuntime::Ref<System::String> name);
    void SetFloatString(ScriptRuntime::Ref<System::String> name, float value);
    float GetFloatString(ScriptRuntime::Ref<System::String> name);

    bool IsInTransition(int32_t layerIndex);
    // Zeroed when the layer has no such state (no controller, never stepped, no blend for the next).
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex);
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layerIndex);
    // Leaves info as it was when the layer has no such state.
    void GetAnimatorStateInfo(int32_t layerIndex, StateInfoIndex stateInfoIndex, ScriptRuntime::Out<AnimatorStateInfo> info);

    // Layer -1: every layer holding the state; a normalised time of negative infinity: the state's start.
    void Play(ScriptRuntime::Ref<System::String> stateName);
    void Play(ScriptRuntime::Ref<System::String> stateName, int32_t layer);
    void Play(ScriptRuntime::Ref<System::String> stateName, int32_t layer, float normalizedTime);
    void Play(int32_t stateNameHash, int32_t layer, float normalizedTime);
    void Update(float deltaTime);

    ScriptRuntime::Ref<RuntimeAnimatorController> get_runtimeAnimatorController();
    void set_runtimeAnimatorController(ScriptRuntime::Ref<RuntimeAnimatorController> value);
    // False without an avatar.
    bool get_hasRootMotion();
    // Some playable output (its own included) has this animator as target.
    bool get_hasBoundPlayables();

    // The CRC-32 of the name's UTF-8 text as a signed int; 0 for null and for the empty text.
    static int32_t StringToHash(ScriptRuntime::Ref<System::String> name);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::StateInfoIndex)
