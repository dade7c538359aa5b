#pragma once
// The menu button that shows the achievements screen (connecting first when needed), through the GamersNetwork
// manager's request, which does nothing while the manager has no back end. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class ShowAchievementsButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ShowAchievementsButton, ButtonClickHandler)

public:
    void OnClick() override;
};
} // namespace Brenvik
