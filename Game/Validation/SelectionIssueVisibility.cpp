/*
 * Looks the selected editor object up in the validator's issue dictionary at each refresh and
 * passes the answer on as visibility.
 */
#include "Game/Validation/SelectionIssueVisibility.h"

#include "Game/Validation/SelectedEditorObject.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> SelectionIssueVisibility::OnInitialize()
{
    Ref<System::Object> base = TypedUiVisibilityController<LevelValidator>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<Session::SelectionManager>(this, selection));
}

void SelectionIssueVisibility::OnRefresh()
{
    TypedUiVisibilityController<LevelValidator>::OnRefresh();
    Ref<LevelEditorObject> selected = SelectedEditorObject(selection);
    if (!selected)
    {
        // Passing the flag itself makes the XOR false: hidden whichever way the controller is inverted.
        SetVisible(invert);
        return;
    }
    // The key alone counts, not its bits. Without a validator or a dictionary the value is false,
    // as for an object with no entry.
    SetVisible(target && target->objectIssues && target->objectIssues->ContainsKey(selected));
}
} // namespace Brenvik
