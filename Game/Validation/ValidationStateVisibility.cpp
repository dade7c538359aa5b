/*
 * Shows its object by looking up the validator's current state in a configured list.
 */
#include "Game/Validation/ValidationStateVisibility.h"

namespace Brenvik
{
void ValidationStateVisibility::OnRefresh()
{
    TypedUiVisibilityController<LevelValidator>::OnRefresh();
    SetVisible(target && shownStates && shownStates->Contains(target->get_State()));
}
} // namespace Brenvik
