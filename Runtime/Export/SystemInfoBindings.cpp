// The natives of the script class QuarnEngine.SystemInfo: the operating system, the device and the
// graphics device's capabilities (any thread: the facts are fixed once graphics have started).
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "PlatformDependent/PlatformServices/DeviceInfo.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

namespace SystemInfoBindingsCpp
{
constexpr int32_t kOperatingSystemFamilyOther = 0;
constexpr int32_t kDeviceTypeHandheld = 1;

// A format the device lacks may still count through its fallback chain, unless it is a float or
// compressed format, whose fallbacks lose range or need decoding.
int32_t FallbackModeFor(int32_t graphicsFormat)
{
    return IsHDRFormat(graphicsFormat) || IsCompressedFormat(graphicsFormat) ? kFormatNoFallback : kFormatAllowFallback;
}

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

// The graphics capabilities of the device the player runs on (GraphicsCaps, filled when graphics
// start). Formats and usages arrive as plain integers from script code: values outside the tables
// answer "not supported" or format 0, never read past them.
namespace SystemInfoBindings
{
int32_t GetGraphicsDeviceType()
{
    return GetGraphicsCaps().m_RendererType;
}

int32_t GetGraphicsShaderLevel()
{
    return ::GetGraphicsShaderLevel(GetGraphicsCaps().m_ShaderCaps);
}

// Motion vectors need the render loop's motion-vector shader and a renderable two-channel half format.
bool SupportsMotionVectors()
{
    return MotionVectorsSupported();
}

bool SupportsComputeShaders()
{
    return GetGraphicsCaps().m_HasComputeShaders;
}

int32_t SupportedRenderTargetCount()
{
    return GetGraphicsCaps().m_SupportedRenderTargetCount;
}

bool HasRenderTextureNative(int32_t format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t graphicsFormat = caps.GetRenderTextureGraphicsFormat(format, false);
    return caps.IsFormatSupported(graphicsFormat, kFormatUsageRender,
                                  SystemInfoBindingsCpp::FallbackModeFor(graphicsFormat));
}

bool SupportsTextureFormatNative(int32_t format)
{
    const int32_t graphicsFormat = GetGraphicsFormatOfTextureFormat(format, false);
    return GetGraphicsCaps().IsFormatSupported(graphicsFormat, kFormatUsageSample,
                                               SystemInfoBindingsCpp::FallbackModeFor(graphicsFormat));
}

bool IsFormatSupported(int32_t format, int32_t usage)
{
    return GetGraphicsCaps().IsFormatUsable(format, usage);
}

int32_t GetCompatibleFormat(int32_t format, int32_t usage)
{
    return GetGraphicsCaps().GetCompatibleFormat(format, usage);
}

int32_t GetGraphicsFormat(int32_t defaultFormat)
{
    return GetGraphicsCaps().GetDefaultFormat(defaultFormat);
}
} // namespace SystemInfoBindings
