#pragma once
// QuarnEngine.iOS.Device: the handheld device's helpers. Of them only the no-backup flag is built: it
// marks a file to be left out of the device's backups. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::iOS
{
class Device : public System::Object
{
    SCRIPT_CLASS(Device, System::Object)

public:
    // Sets the file's backup-exclusion attribute; a missing file or a null path fails silently.
    static void SetNoBackupFlag(ScriptRuntime::Ref<System::String> path);
};
} // namespace QuarnEngine::iOS
