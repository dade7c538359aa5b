// The natives of the script class QuarnEngine.iOS.Device. Any thread.
#include "PlatformDependent/PlatformServices/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/FileBackupFlags.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace DeviceBindings
{
// The exclusion attribute set to its one byte 1, as the shell's no-backup flag sets it. The platform's
// answer is dropped: a missing file or a null path leaves nothing to mark.
void SetNoBackupFlag(ScriptingStringPtr path)
{
    if (path == nullptr)
        return;
    const core::string text = ScriptingStringToCoreString(path);
    iphone::SetBackupExclusionAttribute(text.c_str(), true);
}

// The shell's generation code (kept once known), 0 on a host without the shell.
int32_t get_generation()
{
    return GetDeviceGenerationCode();
}
} // namespace DeviceBindings
