/*
 * Shows the frame while the owner is the selected or the focused object of the selection manager;
 * either one is enough.
 */
#include "Game/EditorControls/ObjectControls/SelectedObjectFrame.h"

#include "Game/EditorControls/ObjectControls/ObjectEditorOwner.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/Selection/SelectionManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using ObjectEditorOwner::OwnerOf;

Ref<System::Object> SelectedObjectFrame::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(ApplyDefaultChildState(), ResolveComponent<IEditorSelectionSource>(this, selectionSource),
                                     ResolveComponent<Session::SelectionManager>(this, selection));
}

void SelectedObjectFrame::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<LevelEditorObject> owner = OwnerOf(selectionSource);
    // The pointer is taken as the common base type, so that it can be compared by identity with
    // both objects below.
    System::Object* own = owner.Get();
    // Testing the owner first keeps a null owner from matching an empty selection or focus.
    SetVisible(owner && selection && (selection->get_Selected().Get() == own || selection->get_Focused().Get() == own));
}
} // namespace Brenvik
