#pragma once
// QuarnEngine.SystemInfo: the operating system and the device, read afresh from the engine on every
// call. The graphics capabilities and format checks wait for the graphics device's capability record.
// Any thread.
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

    static ScriptRuntime::Ref<System::String> GetOperatingSystem();
    static OperatingSystemFamily GetOperatingSystemFamily();
    static ScriptRuntime::Ref<System::String> GetDeviceName();
    static ScriptRuntime::Ref<System::String> GetDeviceModel();
    static DeviceType GetDeviceType();
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::OperatingSystemFamily)
SCRIPT_ENUM(QuarnEngine::DeviceType)
