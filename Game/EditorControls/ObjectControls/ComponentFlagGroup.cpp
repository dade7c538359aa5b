/*
 * Looks up the owner's bool state anew on refresh and copies it to the canvas group, so no flag is
 * kept between refreshes.
 */
#include "Game/EditorControls/ObjectControls/ComponentFlagGroup.h"

#include "Game/EditorControls/ObjectControls/ObjectRowSources.h"
#include "Game/Switches/BoolState.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace ObjectRowSources;

Ref<System::Object> ComponentFlagGroup::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(CanvasGroupInteractable::OnInitialize(),
                                    ResolveComponent<IEditorSelectionSource>(this, selectionSource));
}

void ComponentFlagGroup::OnRefresh()
{
    CanvasGroupInteractable::OnRefresh();
    // An uninitialised source counts as no owner. That gives a null flag below and makes the group
    // unusable, instead of leaving the previous state standing.
    Ref<LevelEditorObject> owner = IsInitialized(selectionSource) ? OwnerOf(selectionSource) : Ref<LevelEditorObject>();
    Ref<BoolState> flag = owner ? owner->GetComponentInChildren<BoolState>(true) : Ref<BoolState>();
    SetInteractable(flag && flag->get_State());
}
} // namespace Brenvik
