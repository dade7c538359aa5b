/*
 * Makes a level record's display name from its file path on demand and raises its refresh event.
 */
#include "Game/Saves/UserLevelRecord.h"

#include "StandIns/ScriptRuntime/Path.h"

namespace Brenvik
{
void UserLevelRecord::Ctor(Ref<System::String> filePath_)
{
    filePath = filePath_;
}

Ref<System::String> UserLevelRecord::get_DisplayName()
{
    // The name is kept after the first call, so a later change of filePath does not alter it.
    if (displayName.IsNull())
        displayName = System::IO::Path::GetFileNameWithoutExtension(filePath);
    return displayName;
}

void UserLevelRecord::Refresh()
{
    if (!refreshed.IsNull())
        refreshed->Invoke();
}
} // namespace Brenvik
