/*
 * Sets visibility from the target's state after the base refresh, if there is a target.
 */
#include "Game/Switches/SwitchableIndicator.h"

namespace Brenvik
{
void SwitchableIndicator::OnRefresh()
{
    TypedUiVisibilityController<ISwitchState>::OnRefresh();
    if (target)
        SetVisible(target->get_IsOn());
}
} // namespace Brenvik
