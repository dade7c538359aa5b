#pragma once
// The pause button: the level state's pause. The level state is the StateBroadcaster singleton, taken at the
// click (made when there is none). Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
// The level state's pause.
class PauseButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(PauseButton, ButtonClickHandler)

public:
    void OnClick() override;
};
} // namespace Brenvik
