#pragma once
// SwitchableIndicator: an interface element shown while its switch state (a switch-driven object, a row,
// a follower) is on; its refresh follows the target's change notifications. Main thread.
#include "Game/Switches/ISwitchState.h"
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
class SwitchableIndicator final : public TypedUiVisibilityController<ISwitchState>
{
    SCRIPT_CLASS(SwitchableIndicator, TypedUiVisibilityController<ISwitchState>)

public:
    void OnRefresh() override;
};
} // namespace Brenvik
