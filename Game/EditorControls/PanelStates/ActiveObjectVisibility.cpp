/*
 * Recomputes its visibility at each refresh from the selection manager's active object, and hides
 * when either the manager or the object is missing; initialisation applies the default child state
 * alongside the lookup.
 */
#include "Game/EditorControls/PanelStates/ActiveObjectVisibility.h"

#include "Game/Selection/SelectionManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> ActiveObjectVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<Session::SelectionManager>(this, selection));
}

void ActiveObjectVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(selection && selection->GetActiveObject());
}
} // namespace Brenvik
