/*
 * Looks the pending conflict up anew on each read and leaves the choice of copy to VersionOf,
 * which get_Value calls only when a conflict exists; otherwise callers get an empty container.
 */
#include "Game/Options/SaveConflict/ConflictVersionView.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> ConflictVersionView::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<OstrevanFiles::CloudSyncedFileSystem>(this, sync));
}

Ref<SaveContainer> ConflictVersionView::get_Value()
{
    if (!sync || !sync->PendingConflict)
        return ScriptRuntime::New<SaveContainer>();
    return VersionOf(sync->PendingConflict);
}
} // namespace Brenvik
