#pragma once
// The menu button that shows every leaderboard (an empty id), through the GamersNetwork manager's request, which does
// nothing while the manager has no back end. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class ShowLeaderboardsButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ShowLeaderboardsButton, ButtonClickHandler)

public:
    void OnClick() override;
};
} // namespace Brenvik
