/*
 * Answers questions about the device and its operating system by asking the engine on each call;
 * no result is cached here. The get_ accessors forward to the Get methods, which make the bound
 * call and convert what it returns: text goes through AsString, enumerations through a cast.
 */
#include "ScriptAPI/SystemInfo.h"

#include "Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace SystemInfoNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

InternalCall<QuarnEngine_SystemInfo__GetOperatingSystem>
    s_GetOperatingSystem("QuarnEngine.SystemInfo::GetOperatingSystem()");
InternalCall<QuarnEngine_SystemInfo__GetOperatingSystemFamily>
    s_GetOperatingSystemFamily("QuarnEngine.SystemInfo::GetOperatingSystemFamily()");
InternalCall<QuarnEngine_SystemInfo__GetDeviceName> s_GetDeviceName("QuarnEngine.SystemInfo::GetDeviceName()");
InternalCall<QuarnEngine_SystemInfo__GetDeviceModel> s_GetDeviceModel("QuarnEngine.SystemInfo::GetDeviceModel()");
InternalCall<QuarnEngine_SystemInfo__GetDeviceType> s_GetDeviceType("QuarnEngine.SystemInfo::GetDeviceType()");

// The cast changes the pointer's type and not its address, so the engine's string must already be
// laid out as a System::Object.
ScriptRuntime::Ref<System::String> AsString(ScriptingStringPtr text)
{
    return ScriptRuntime::Ref<System::String>::FromObject(reinterpret_cast<System::Object*>(text));
}
} // namespace SystemInfoNatives

using namespace SystemInfoNatives;

ScriptRuntime::Ref<System::String> SystemInfo::GetOperatingSystem()
{
    return AsString(s_GetOperatingSystem.Get()());
}
OperatingSystemFamily SystemInfo::GetOperatingSystemFamily()
{
    // The engine's number is taken over as it is, so the enumerators of OperatingSystemFamily have
    // to keep the same values as the engine's.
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
    // The values of DeviceType have to match the engine's numbers in the same way.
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
} // namespace QuarnEngine
