#pragma once
// The menu button that opens the game service's own screen (no signed-in player needed), through the GamersNetwork
// manager's request, which does nothing while the manager has no back end. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class ShowServiceScreenButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ShowServiceScreenButton, ButtonClickHandler)

public:
    void OnClick() override;
};
} // namespace Brenvik
