// The natives of the script class QuarnEngine.SystemInfo that describe the operating system and the
// device (any thread: the device facts are fixed for the process). The graphics capabilities wait
// for the graphics device's capability record.
#include "Generated/ScriptBindingSignatures.h"
#include "PlatformDependent/iPhonePlayer/Services/DeviceInfo.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/ScriptingString.h"

namespace SystemInfoBindingsCpp
{
constexpr int32_t kOperatingSystemFamilyOther = 0;
constexpr int32_t kDeviceTypeHandheld = 1;

// Null when the platform gives no text.
ScriptingStringPtr StringOrNull(const char* text)
{
    return text != nullptr && text[0] != '\0' ? ScriptingStringNew(text) : nullptr;
}
} // namespace SystemInfoBindingsCpp

namespace SystemInfoBindings
{
// The system's name and version joined by one blank.
ScriptingStringPtr GetOperatingSystem()
{
    core::string text(GetSystemName());
    text += " ";
    text += GetSystemVersion();
    return ScriptingStringNew(text.c_str());
}

int32_t GetOperatingSystemFamily()
{
    return SystemInfoBindingsCpp::kOperatingSystemFamilyOther;
}

ScriptingStringPtr GetDeviceName()
{
    return SystemInfoBindingsCpp::StringOrNull(::GetDeviceName());
}

ScriptingStringPtr GetDeviceModel()
{
    return SystemInfoBindingsCpp::StringOrNull(::GetDeviceModel());
}

int32_t GetDeviceType()
{
    return SystemInfoBindingsCpp::kDeviceTypeHandheld;
}
} // namespace SystemInfoBindings
