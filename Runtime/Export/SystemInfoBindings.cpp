// The natives of the script class QuarnEngine.SystemInfo: the operating system, the device and the
// graphics device's capabilities (any thread: the facts are fixed once graphics have started).
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "PlatformDependent/PlatformServices/DeviceInfo.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Shaders/ScriptingGraphicsCaps.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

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

// The graphics capabilities of the device the player runs on, answered by ScriptingGraphicsCaps.
namespace SystemInfoBindings
{
int32_t GetGraphicsDeviceType()
{
    return ScriptingGraphicsCaps::GetGraphicsDeviceType();
}

int32_t GetGraphicsShaderLevel()
{
    return ScriptingGraphicsCaps::GetGraphicsShaderLevel();
}

// Motion vectors need the render loop's motion-vector shader and a renderable two-channel half format.
bool SupportsMotionVectors()
{
    return MotionVectorsSupported();
}

bool SupportsComputeShaders()
{
    return ScriptingGraphicsCaps::SupportsComputeShaders();
}

int32_t SupportedRenderTargetCount()
{
    return ScriptingGraphicsCaps::SupportedRenderTargetCount();
}

bool HasRenderTextureNative(int32_t format)
{
    return ScriptingGraphicsCaps::HasRenderTexture(format);
}

bool SupportsTextureFormatNative(int32_t format)
{
    return ScriptingGraphicsCaps::SupportsTextureFormat(format);
}

bool IsFormatSupported(int32_t format, int32_t usage)
{
    return ScriptingGraphicsCaps::IsFormatSupported(format, usage);
}

int32_t GetCompatibleFormat(int32_t format, int32_t usage)
{
    return ScriptingGraphicsCaps::GetCompatibleFormat(format, usage);
}

int32_t GetGraphicsFormat(int32_t defaultFormat)
{
    return ScriptingGraphicsCaps::GetGraphicsFormat(defaultFormat);
}
} // namespace SystemInfoBindings
