// The natives of the script class QuarnEngine.Animator: the name hash that identifies animator
// parameters, states and tags (any thread), the parameter calls, state queries and playing on an
// animator, its controller, whether its avatar has root motion and whether outputs are bound to it
// (a null receiver or a destroyed animator raises NullReferenceException; main thread). A parameter call
// the bound controllers all refuse for one reason is warned of with the parameter's name.
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace AnimatorBindingsCpp
{
// The hash of the name's UTF-8 text, and the text for messages.
struct Name
{
    explicit Name(ScriptingStringPtr text) : utf8(text != nullptr ? ScriptingStringToCoreString(text) : core::string())
    {
        hash = text != nullptr ? Animator::StringToHash(utf8.c_str()) : 0;
    }
    core::string utf8;
    int32_t hash = 0;
};

void Report(const Animator& animator, AnimatorParameterStatus status, const Name& name)
{
    if (status == AnimatorParameterStatus::Missing)
        WarningStringObject(Format("Parameter '%s' does not exist.", name.utf8.c_str()).c_str(), animator.GetInstanceID());
    else if (status == AnimatorParameterStatus::TypeMismatch)
        WarningStringObject(Format("Parameter type '%s' does not match.", name.utf8.c_str()).c_str(),
                            animator.GetInstanceID());
    else if (status == AnimatorParameterStatus::DrivenByCurve)
        WarningStringObject(Format("Parameter '%s' is controlled by a curve.", name.utf8.c_str()).c_str(),
                            animator.GetInstanceID());
    // Any other value (none bound, several bits) says nothing about the name.
}
} // namespace AnimatorBindingsCpp

namespace AnimatorBindings
{
using AnimatorBindingsCpp::Name;
using AnimatorBindingsCpp::Report;

int32_t StringToHash(ScriptingStringPtr name)
{
    return Name(name).hash;
}

void SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = GetNativeOfScriptObject<Animator>(self);
    const Name parameter(name);
    Report(animator, animator.SetTrigger(parameter.hash), parameter);
}

void ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = GetNativeOfScriptObject<Animator>(self);
    const Name parameter(name);
    Report(animator, animator.ResetTrigger(parameter.hash), parameter);
}

void SetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name, bool value)
{
    Animator& animator = GetNativeOfScriptObject<Animator>(self);
    const Name parameter(name);
    Report(animator, animator.SetBool(parameter.hash, value), parameter);
}

void SetIntegerString(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t value)
{
    Animator& animator = GetNativeOfScriptObject<Animator>(self);
    const Name parameter(name);
    Report(animator, animator.SetInteger(parameter.hash, value), parameter);
}

void SetFloatString(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    Animator& animator = GetNativeOfScriptObject<Animator>(self);
    const Name parameter(name);
    Report(animator, animator.SetFloat(parameter.hash, value), parameter);
}

bool GetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const Animator& animator = GetNativeOfScriptObject<Animator>(self);
    const Name parameter(name);
    bool value = false;
    Report(animator, animator.GetBool(parameter.hash, value), parameter);
    return value;
}

int32_t GetIntegerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const Animator& animator = GetNativeOfScriptObject<Animator>(self);
    const Name parameter(name);
    int32_t value = 0;
    Report(animator, animator.GetInteger(parameter.hash, value), parameter);
    return value;
}

float GetFloatString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const Animator& animator = GetNativeOfScriptObject<Animator>(self);
    const Name parameter(name);
    float value = 0.0f;
    Report(animator, animator.GetFloat(parameter.hash, value), parameter);
    return value;
}

bool IsInTransition(ScriptingObjectPtr self, int32_t layerIndex)
{
    return GetNativeOfScriptObject<Animator>(self).IsInTransition(layerIndex);
}

void GetAnimatorStateInfo(ScriptingObjectPtr self, int32_t layerIndex, int32_t stateInfoIndex, AnimatorStateInfo* info)
{
    const Animator& animator = GetNativeOfScriptObject<Animator>(self);
    if (info != nullptr)
        animator.GetAnimatorStateInfo(layerIndex, static_cast<AnimatorStateInfoIndex>(stateInfoIndex), *info);
}

void Play(ScriptingObjectPtr self, int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    GetNativeOfScriptObject<Animator>(self).Play(stateNameHash, layer, normalizedTime);
}

void Update(ScriptingObjectPtr self, float deltaTime)
{
    GetNativeOfScriptObject<Animator>(self).Update(deltaTime);
}

ScriptingObjectPtr get_runtimeAnimatorController(ScriptingObjectPtr self)
{
    RuntimeAnimatorController* controller = GetNativeOfScriptObject<Animator>(self).GetRuntimeAnimatorController();
    return controller != nullptr ? GetOrCreateScriptingWrapper(controller) : nullptr;
}

void set_runtimeAnimatorController(ScriptingObjectPtr self, ScriptingObjectPtr controller)
{
    Animator& animator = GetNativeOfScriptObject<Animator>(self);
    // A null or destroyed controller unbinds, as assigning null does.
    animator.SetRuntimeAnimatorController(
        controller != nullptr ? ScriptingObjectWithIntPtrField<RuntimeAnimatorController>(controller).GetPtr() : nullptr);
}
bool get_hasRootMotion(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Animator>(self).HasRootMotion();
}

bool get_hasBoundPlayables(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Animator>(self).HasBoundPlayables();
}
} // namespace AnimatorBindings
