/*
 * Answers script queries about the system and device by calling engine functions bound by their
 * managed signatures. A property getter calls the plain method for the same fact, and that method
 * calls the binding, so each fact has one route to the engine. Enumerations cross the boundary as
 * int32_t and are cast back on return without a range check. Two format checks first ask the class
 * library whether the value is defined, and throw before the engine is reached if it is not.
 */
#include "ScriptAPI/Core/SystemInfo.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "StandIns/ScriptRuntime/EnumValues.h"

namespace QuarnEngine
{
namespace SystemInfoNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Each object pairs a generated function type with the signature text that names the engine
// function. The compiler cannot compare the two, so a change to a signature has to be made in both
// places.
InternalCall<QuarnEngine_SystemInfo__GetOperatingSystem>
    s_GetOperatingSystem("QuarnEngine.SystemInfo::GetOperatingSystem()");
InternalCall<QuarnEngine_SystemInfo__GetOperatingSystemFamily>
    s_GetOperatingSystemFamily("QuarnEngine.SystemInfo::GetOperatingSystemFamily()");
InternalCall<QuarnEngine_SystemInfo__GetDeviceName> s_GetDeviceName("QuarnEngine.SystemInfo::GetDeviceName()");
InternalCall<QuarnEngine_SystemInfo__GetDeviceModel> s_GetDeviceModel("QuarnEngine.SystemInfo::GetDeviceModel()");
InternalCall<QuarnEngine_SystemInfo__GetDeviceType> s_GetDeviceType("QuarnEngine.SystemInfo::GetDeviceType()");
InternalCall<QuarnEngine_SystemInfo__GetGraphicsDeviceType>
    s_GetGraphicsDeviceType("QuarnEngine.SystemInfo::GetGraphicsDeviceType()");
InternalCall<QuarnEngine_SystemInfo__GetGraphicsShaderLevel>
    s_GetGraphicsShaderLevel("QuarnEngine.SystemInfo::GetGraphicsShaderLevel()");
InternalCall<QuarnEngine_SystemInfo__SupportsMotionVectors>
    s_SupportsMotionVectors("QuarnEngine.SystemInfo::SupportsMotionVectors()");
InternalCall<QuarnEngine_SystemInfo__SupportsComputeShaders>
    s_SupportsComputeShaders("QuarnEngine.SystemInfo::SupportsComputeShaders()");
InternalCall<QuarnEngine_SystemInfo__SupportedRenderTargetCount>
    s_SupportedRenderTargetCount("QuarnEngine.SystemInfo::SupportedRenderTargetCount()");
// The text spells the parameter as the managed enumeration with its namespace, although the call
// itself passes an int32_t.
InternalCall<QuarnEngine_SystemInfo__HasRenderTextureNative>
    s_HasRenderTextureNative("QuarnEngine.SystemInfo::HasRenderTextureNative(QuarnEngine.RenderTextureFormat)");
InternalCall<QuarnEngine_SystemInfo__SupportsTextureFormatNative>
    s_SupportsTextureFormatNative("QuarnEngine.SystemInfo::SupportsTextureFormatNative(QuarnEngine.TextureFormat)");
// The adjacent literals join into one signature, with no space after the comma between the
// parameter types.
InternalCall<QuarnEngine_SystemInfo__IsFormatSupported> s_IsFormatSupported(
    "QuarnEngine.SystemInfo::IsFormatSupported(QuarnEngine.Experimental.Rendering.GraphicsFormat,"
    "QuarnEngine.Experimental.Rendering.FormatUsage)");
InternalCall<QuarnEngine_SystemInfo__GetCompatibleFormat> s_GetCompatibleFormat(
    "QuarnEngine.SystemInfo::GetCompatibleFormat(QuarnEngine.Experimental.Rendering.GraphicsFormat,"
    "QuarnEngine.Experimental.Rendering.FormatUsage)");
InternalCall<QuarnEngine_SystemInfo__GetGraphicsFormat>
    s_GetGraphicsFormat("QuarnEngine.SystemInfo::GetGraphicsFormat(QuarnEngine.Experimental.Rendering.DefaultFormat)");

// Only the pointer's type changes here: the engine's string is viewed as the runtime's own object
// and no characters are converted. There is no null check, so a platform without a device name
// passes its null straight on.
ScriptRuntime::Ref<System::String> AsString(ScriptingStringPtr text)
{
    return ScriptRuntime::Ref<System::String>::FromObject(reinterpret_cast<System::Object*>(text));
}
// The enumeration must define the value (asked of the class library through a boxed value, as
// script code asks); else ArgumentException with the member's own message.
template <class Enum> void RequireDefined(Enum value, const char* message)
{
    // The box carries the enumeration's type along with the number, and only an exact member
    // counts as defined. For an enumeration like OperatingSystemFamily, with members 0 to 3, a 3
    // would return and a 4 would throw.
    if (!System::Enum::IsDefined(ScriptRuntime::TypeOf<Enum>(), ScriptRuntime::Box(value)))
        ScriptRuntime::ThrowArgument(message);
}
} // namespace SystemInfoNatives

using namespace SystemInfoNatives;
using Experimental::Rendering::DefaultFormat;
using Experimental::Rendering::FormatUsage;
using Experimental::Rendering::GraphicsFormat;

ScriptRuntime::Ref<System::String> SystemInfo::GetOperatingSystem()
{
    // Get() yields the engine function and the second pair of parentheses calls it; the other
    // methods follow the same pattern.
    return AsString(s_GetOperatingSystem.Get()());
}
OperatingSystemFamily SystemInfo::GetOperatingSystemFamily()
{
    // The cast does not validate: a number outside 0 to 3 would reach the caller as a value
    // without a name.
    return static_cast<OperatingSystemFamily>(s_GetOperatingSystemFamily.Get()());
}
ScriptRuntime::Ref<System::String> SystemInfo::GetDeviceName()
{
    return AsString(s_GetDeviceName.Get()());
}
ScriptRuntime::Ref<System::String> SystemInfo::GetDeviceModel()
{
    return AsString(s_GetDeviceModel.Get()());
}
DeviceType SystemInfo::GetDeviceType()
{
    return static_cast<DeviceType>(s_GetDeviceType.Get()());
}
ScriptRuntime::Ref<System::String> SystemInfo::get_operatingSystem()
{
    return GetOperatingSystem();
}
OperatingSystemFamily SystemInfo::get_operatingSystemFamily()
{
    return GetOperatingSystemFamily();
}
ScriptRuntime::Ref<System::String> SystemInfo::get_deviceName()
{
    return GetDeviceName();
}
ScriptRuntime::Ref<System::String> SystemInfo::get_deviceModel()
{
    return GetDeviceModel();
}
DeviceType SystemInfo::get_deviceType()
{
    return GetDeviceType();
}
Rendering::GraphicsDeviceType SystemInfo::GetGraphicsDeviceType()
{
    // The enumeration has gaps, so its numbers must agree with the engine's: 11 reads as
    // OpenGLES3, while 3 would match no member.
    return static_cast<Rendering::GraphicsDeviceType>(s_GetGraphicsDeviceType.Get()());
}
int32_t SystemInfo::GetGraphicsShaderLevel()
{
    // The number is passed on unscaled, so 45 means shader model 4.5.
    return s_GetGraphicsShaderLevel.Get()();
}
bool SystemInfo::SupportsMotionVectors()
{
    return s_SupportsMotionVectors.Get()();
}
bool SystemInfo::SupportsComputeShaders()
{
    return s_SupportsComputeShaders.Get()();
}
int32_t SystemInfo::SupportedRenderTargetCount()
{
    return s_SupportedRenderTargetCount.Get()();
}
bool SystemInfo::HasRenderTextureNative(RenderTextureFormat format)
{
    // This is the raw query, which sends even an undefined number to the engine.
    // SupportsRenderTextureFormat is the entry that checks first.
    return s_HasRenderTextureNative.Get()(static_cast<int32_t>(format));
}
bool SystemInfo::SupportsTextureFormatNative(TextureFormat format)
{
    return s_SupportsTextureFormatNative.Get()(static_cast<int32_t>(format));
}
Rendering::GraphicsDeviceType SystemInfo::get_graphicsDeviceType()
{
    return GetGraphicsDeviceType();
}
int32_t SystemInfo::get_graphicsShaderLevel()
{
    return GetGraphicsShaderLevel();
}
bool SystemInfo::get_supportsMotionVectors()
{
    return SupportsMotionVectors();
}
bool SystemInfo::get_supportsComputeShaders()
{
    return SupportsComputeShaders();
}
int32_t SystemInfo::get_supportedRenderTargetCount()
{
    return SupportedRenderTargetCount();
}
bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format)
{
    // This has to come before the query: it leaves by exception, so the next line runs for defined
    // formats only. The message names this method because the helper is shared and cannot tell who
    // called it.
    RequireDefined(format, "SupportsRenderTextureFormat: the value is not a defined RenderTextureFormat");
    return HasRenderTextureNative(format);
}
bool SystemInfo::SupportsTextureFormat(TextureFormat format)
{
    RequireDefined(format, "SupportsTextureFormat: the value is not a defined TextureFormat");
    return SupportsTextureFormatNative(format);
}
bool SystemInfo::IsFormatSupported(GraphicsFormat format, FormatUsage usage)
{
    // Unlike the two checks above, this one tests neither value for being defined; both go to the
    // engine as plain numbers, format first and usage second, as the bound signature orders them.
    return s_IsFormatSupported.Get()(static_cast<int32_t>(format), static_cast<int32_t>(usage));
}
GraphicsFormat SystemInfo::GetCompatibleFormat(GraphicsFormat format, FormatUsage usage)
{
    // A missing match is reported through the result, not by an exception, so callers need to
    // compare it with None before using it.
    return static_cast<GraphicsFormat>(
        s_GetCompatibleFormat.Get()(static_cast<int32_t>(format), static_cast<int32_t>(usage)));
}
GraphicsFormat SystemInfo::GetGraphicsFormat(DefaultFormat format)
{
    // The argument and the result belong to different enumerations, so the number passed in must
    // not be read as a GraphicsFormat.
    return static_cast<GraphicsFormat>(SystemInfoNatives::s_GetGraphicsFormat.Get()(static_cast<int32_t>(format)));
}
} // namespace QuarnEngine
