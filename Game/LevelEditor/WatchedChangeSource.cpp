/*
 * Reports one change through two channels, the Changed event and then NotifyChanged.
 */
#include "Game/LevelEditor/WatchedChangeSource.h"

namespace Brenvik
{
void WatchedChangeSource::ReportChange()
{
    // The local Ref holds the delegate while its handlers run; with no subscriber it is null and
    // only NotifyChanged runs.
    if (Ref<System::Action<>> changed = Changed)
        changed->Invoke();
    NotifyChanged();
}
} // namespace Brenvik
