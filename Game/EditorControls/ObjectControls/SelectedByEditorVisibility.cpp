/*
 * Compares the selection manager's selected object with the owner on refresh and shows the frame
 * when both are the same instance.
 */
#include "Game/EditorControls/ObjectControls/SelectedByEditorVisibility.h"

#include "Game/EditorControls/ObjectControls/ObjectRowSources.h"
#include "Game/Selection/SelectionManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace ObjectRowSources;

Ref<System::Object> SelectedByEditorVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(ApplyDefaultChildState(),
                                     ResolveComponent<IEditorSelectionSource>(this, selectionSource),
                                     ResolveComponent<Session::SelectionManager>(this, selection));
}

void SelectedByEditorVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<System::Object> selected = selection ? selection->get_Selected() : Ref<System::Object>();
    // The test for a selection is needed because two nulls compare equal: with nothing selected
    // and no owner, the pointer comparison alone would show the frame. The cast brings both sides
    // to the same base type.
    SetVisible(selected && IsInitialized(selectionSource) &&
               selected.Get() == static_cast<System::Object*>(OwnerOf(selectionSource).Get()));
}
} // namespace Brenvik
