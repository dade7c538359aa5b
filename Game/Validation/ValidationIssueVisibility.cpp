/*
 * Shows or hides its object by comparing a configured list of issue bits with the issues the
 * validator reports when given no object. Without a validator or a configured list it passes
 * false.
 */
#include "Game/Validation/ValidationIssueVisibility.h"

#include "Game/LevelEditor/LevelEditorObject.h"

namespace Brenvik
{
void ValidationIssueVisibility::OnRefresh()
{
    TypedUiVisibilityController<LevelValidator>::OnRefresh();
    bool visible = false;
    if (target && shownIssues)
    {
        Ref<System::Collections::Generic::List<int32_t>> issues = target->GetIssueList(Ref<LevelEditorObject>());
        // Stops at the first match. Entries are compared as whole numbers, not as masks: with
        // shown 4 and 8 and issues 1 and 8, the second entry matches.
        for (int32_t i = 0; i < shownIssues->Count() && !visible; ++i)
            visible = issues->Contains((*shownIssues)[i]);
    }
    SetVisible(visible);
}
} // namespace Brenvik
