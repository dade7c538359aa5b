#pragma once
// The secondary state's button: enters the level state's secondary state. The level state is the StateBroadcaster
// singleton, taken at the click (made when there is none). Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
// The secondary state (kSecondary), forced.
class StateThreeButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(StateThreeButton, ButtonClickHandler)

public:
    void OnClick() override;
};
} // namespace Brenvik
