// The natives of the script class QuarnEngine.iOS.Device. Any thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "PlatformDependent/iPhonePlayer/FileBackupFlags.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

namespace DeviceBindings
{
// Bit 0 of both mask and value: exclude from the backup. The platform's answer is dropped: a missing
// file or a null path leaves nothing to mark.
void SetNoBackupFlag(ScriptingStringPtr path)
{
    if (path == nullptr)
        return;
    const core::string text = ScriptingStringToCoreString(path);
    iphone::SetFileFlags(text.c_str(), 1, 1);
}
} // namespace DeviceBindings
