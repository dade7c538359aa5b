/*
 * Reads the switch target anew on each refresh; a missing source or an empty value hides the
 * control.
 */
#include "Game/EditorControls/ListensToOnVisibility.h"

namespace Brenvik
{
void ListensToOnVisibility::OnRefresh()
{
    TypedUiVisibilityController<SwitchTargetSource>::OnRefresh();
    Ref<SwitchTargetHighlight> element = target ? target->get_Value() : Ref<SwitchTargetHighlight>();
    SetVisible(element && element->listensToOn);
}
} // namespace Brenvik
