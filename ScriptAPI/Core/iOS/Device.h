#pragma once
// QuarnEngine.iOS.Device: the handheld device's helpers: its generation code and the no-backup flag,
// which marks a file to be left out of the device's backups. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::iOS
{
class Device : public System::Object
{
    SCRIPT_CLASS(Device, System::Object)

public:
    // Sets the file's backup-exclusion attribute; a missing file or a null path fails silently.
    static void SetNoBackupFlag(ScriptRuntime::Ref<System::String> path);
    // The device generation code of the hardware model (0 unknown; the same on every call).
    static int32_t get_generation();
};
} // namespace QuarnEngine::iOS
