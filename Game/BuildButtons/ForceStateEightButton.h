#pragma once
// The stop button: the level state's stop. The level state is the StateBroadcaster singleton, taken at the click
// (made when there is none). Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
// Stop: kStopped, forced.
class ForceStateEightButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ForceStateEightButton, ButtonClickHandler)

public:
    void OnClick() override;
};
} // namespace Brenvik
