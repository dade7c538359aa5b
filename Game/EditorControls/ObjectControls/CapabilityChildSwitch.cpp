/*
 * Reads the owner's two handle flags on refresh and deactivates the child whose flag is off.
 */
#include "Game/EditorControls/ObjectControls/CapabilityChildSwitch.h"

#include "Game/EditorControls/ObjectControls/ObjectRowSources.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace ObjectRowSources;

Ref<System::Object> CapabilityChildSwitch::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<IEditorSelectionSource>(this, selectionSource));
}

void CapabilityChildSwitch::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    Ref<LevelEditorObject> owner = OwnerOf(selectionSource);
    // Until there is an owner and the source counts as ready, both children stay as they are.
    if (!owner || !DependencyReadiness::IsDependencyReady(this, selectionSource.GetObject()))
        return;
    // The pairing is crossed: firstChild depends on group 2 and secondChild on group 1. An owner
    // that shows group 1 but not group 2 loses firstChild and keeps secondChild.
    if (firstChild && !owner->get_ShowsHandleGroup2())
        firstChild->SetActive(false);
    if (secondChild && !owner->get_ShowsHandleGroup1())
        secondChild->SetActive(false);
}
} // namespace Brenvik
