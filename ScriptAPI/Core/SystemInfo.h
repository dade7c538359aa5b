#pragma once
// QuarnEngine.SystemInfo: the operating system, the device and the graphics device's capabilities,
// read afresh from the engine on every call. The texture and render-texture format checks refuse a
// value their enumeration does not define before they ask the engine. Any thread.
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
enum class OperatingSystemFamily : int32_t
{
    Other = 0,
    MacOSX = 1,
    Windows = 2,
    Linux = 3,
};

enum class DeviceType : int32_t
{
    Unknown = 0,
    Handheld = 1,
    Console = 2,
    Desktop = 3,
};

namespace Rendering
{
// The renderer behind the graphics device.
enum class GraphicsDeviceType : int32_t
{
    Direct3D11 = 2,
    Null = 4,
    OpenGLES2 = 8,
    OpenGLES3 = 11,
    PlayStationVita = 12,
    PlayStation4 = 13,
    XboxOne = 14,
    Metal = 16,
    OpenGLCore = 17,
    Direct3D12 = 18,
    Vulkan = 21,
    Switch = 22,
    XboxOneD3D12 = 23,
};
} // namespace Rendering

class SystemInfo : public System::Object
{
    SCRIPT_CLASS(SystemInfo, System::Object)

public:
    // The system's name and version.
    static ScriptRuntime::Ref<System::String> get_operatingSystem();
    static OperatingSystemFamily get_operatingSystemFamily();
    // Null when the platform gives none.
    static ScriptRuntime::Ref<System::String> get_deviceName();
    static ScriptRuntime::Ref<System::String> get_deviceModel();
    // Handheld on every device.
    static DeviceType get_deviceType();
    static bool get_supportsImageEffects() { return true; }
    static Rendering::GraphicsDeviceType get_graphicsDeviceType();
    // The shader model times ten (20 to 50).
    static int32_t get_graphicsShaderLevel();
    static bool get_supportsMotionVectors();
    static bool get_supportsComputeShaders();
    static int32_t get_supportedRenderTargetCount();

    // An undefined format raises ArgumentException without asking the engine.
    static bool SupportsRenderTextureFormat(RenderTextureFormat format);
    static bool SupportsTextureFormat(TextureFormat format);
    static bool IsFormatSupported(Experimental::Rendering::GraphicsFormat format,
                                  Experimental::Rendering::FormatUsage usage);
    // The format, or the closest one the device has for the usage; None when there is none.
    static Experimental::Rendering::GraphicsFormat GetCompatibleFormat(Experimental::Rendering::GraphicsFormat format,
                                                                       Experimental::Rendering::FormatUsage usage);
    static Experimental::Rendering::GraphicsFormat GetGraphicsFormat(Experimental::Rendering::DefaultFormat format);

    static ScriptRuntime::Ref<System::String> GetOperatingSystem();
    static OperatingSystemFamily GetOperatingSystemFamily();
    static ScriptRuntime::Ref<System::String> GetDeviceName();
    static ScriptRuntime::Ref<System::String> GetDeviceModel();
    static DeviceType GetDeviceType();
    static Rendering::GraphicsDeviceType GetGraphicsDeviceType();
    static int32_t GetGraphicsShaderLevel();
    static bool SupportsMotionVectors();
    static bool SupportsComputeShaders();
    static int32_t SupportedRenderTargetCount();
    static bool HasRenderTextureNative(RenderTextureFormat format);
    static bool SupportsTextureFormatNative(TextureFormat format);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::OperatingSystemFamily)
SCRIPT_ENUM(QuarnEngine::DeviceType)
SCRIPT_ENUM(QuarnEngine::Rendering::GraphicsDeviceType)
