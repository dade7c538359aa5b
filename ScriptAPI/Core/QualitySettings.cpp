/*
 * Implements the static quality properties as thin calls into the engine, through bindings held in
 * one namespace and shared by the methods below. No value is cached or checked on this side:
 * integers pass through unchanged and enums are cast to and from int32_t. The numbers of the
 * enumerators in the header are therefore the contract with the engine, and renumbering one would
 * change what is sent and how replies are read.
 */
#include "ScriptAPI/Core/QualitySettings.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace QualitySettingsNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// The only binding for setting the level takes both arguments; the one-argument overload has none
// of its own.
InternalCall<QuarnEngine_QualitySettings__SetQualityLevel>
    s_SetQualityLevel("QuarnEngine.QualitySettings::SetQualityLevel(System.Int32,System.Boolean)");
InternalCall<QuarnEngine_QualitySettings__GetQualityLevel>
    s_GetQualityLevel("QuarnEngine.QualitySettings::GetQualityLevel()");
InternalCall<QuarnEngine_QualitySettings__get_names> s_GetNames("QuarnEngine.QualitySettings::get_names()");
InternalCall<QuarnEngine_QualitySettings__get_shadows> s_GetShadows("QuarnEngine.QualitySettings::get_shadows()");
// The signature text names the script enum, while the method passes an int32_t; this fits because
// the enum's underlying type is int32_t.
InternalCall<QuarnEngine_QualitySettings__set_shadows>
    s_SetShadows("QuarnEngine.QualitySettings::set_shadows(QuarnEngine.ShadowQuality)");
InternalCall<QuarnEngine_QualitySettings__get_shadowProjection>
    s_GetShadowProjection("QuarnEngine.QualitySettings::get_shadowProjection()");
InternalCall<QuarnEngine_QualitySettings__set_shadowProjection>
    s_SetShadowProjection("QuarnEngine.QualitySettings::set_shadowProjection(QuarnEngine.ShadowProjection)");
InternalCall<QuarnEngine_QualitySettings__get_shadowResolution>
    s_GetShadowResolution("QuarnEngine.QualitySettings::get_shadowResolution()");
InternalCall<QuarnEngine_QualitySettings__set_shadowResolution>
    s_SetShadowResolution("QuarnEngine.QualitySettings::set_shadowResolution(QuarnEngine.ShadowResolution)");
InternalCall<QuarnEngine_QualitySettings__get_vSyncCount>
    s_GetVSyncCount("QuarnEngine.QualitySettings::get_vSyncCount()");
InternalCall<QuarnEngine_QualitySettings__set_vSyncCount>
    s_SetVSyncCount("QuarnEngine.QualitySettings::set_vSyncCount(System.Int32)");
InternalCall<QuarnEngine_QualitySettings__get_antiAliasing>
    s_GetAntiAliasing("QuarnEngine.QualitySettings::get_antiAliasing()");
InternalCall<QuarnEngine_QualitySettings__set_antiAliasing>
    s_SetAntiAliasing("QuarnEngine.QualitySettings::set_antiAliasing(System.Int32)");
InternalCall<QuarnEngine_QualitySettings__get_activeColorSpace>
    s_GetActiveColorSpace("QuarnEngine.QualitySettings::get_activeColorSpace()");
} // namespace QualitySettingsNatives

using namespace QualitySettingsNatives;

void QualitySettings::SetQualityLevel(int32_t index)
{
    // Two arguments select the other overload, so this is a forward and not a recursion.
    SetQualityLevel(index, true);
}
void QualitySettings::SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    s_SetQualityLevel.Get()(index, applyExpensiveChanges);
}
int32_t QualitySettings::GetQualityLevel()
{
    return s_GetQualityLevel.Get()();
}
ScriptRuntime::Ref<System::Array<System::String>> QualitySettings::get_names()
{
    // The native result is an untyped object as far as this call goes; FromObject gives it the
    // string array type.
    return ScriptRuntime::Ref<System::Array<System::String>>::FromObject(s_GetNames.Get()());
}
ShadowQuality QualitySettings::get_shadows()
{
    // The cast keeps the number: a reply of 1 becomes ShadowQuality::HardOnly, 2 becomes All.
    return static_cast<ShadowQuality>(s_GetShadows.Get()());
}
void QualitySettings::set_shadows(ShadowQuality value)
{
    s_SetShadows.Get()(static_cast<int32_t>(value));
}
ShadowProjection QualitySettings::get_shadowProjection()
{
    return static_cast<ShadowProjection>(s_GetShadowProjection.Get()());
}
void QualitySettings::set_shadowProjection(ShadowProjection value)
{
    // StableFit goes out as 1 and CloseFit as 0.
    s_SetShadowProjection.Get()(static_cast<int32_t>(value));
}
ShadowResolution QualitySettings::get_shadowResolution()
{
    return static_cast<ShadowResolution>(s_GetShadowResolution.Get()());
}
void QualitySettings::set_shadowResolution(ShadowResolution value)
{
    s_SetShadowResolution.Get()(static_cast<int32_t>(value));
}
int32_t QualitySettings::get_vSyncCount()
{
    return s_GetVSyncCount.Get()();
}
void QualitySettings::set_vSyncCount(int32_t value)
{
    // Passed on as given; any limit on the count is up to the engine, so read the property back to
    // learn the value in force.
    s_SetVSyncCount.Get()(value);
}
int32_t QualitySettings::get_antiAliasing()
{
    return s_GetAntiAliasing.Get()();
}
void QualitySettings::set_antiAliasing(int32_t value)
{
    s_SetAntiAliasing.Get()(value);
}
ColorSpace QualitySettings::get_activeColorSpace()
{
    // The one enum here with a negative member: -1 becomes Uninitialized, so do not treat the
    // result as an array index without checking it. There is no setter; scripts can only read the
    // colour space through this class.
    return static_cast<ColorSpace>(s_GetActiveColorSpace.Get()());
}
} // namespace QuarnEngine
