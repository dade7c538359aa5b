#pragma once
// The menu buttons that reach the game service, each through the GamersNetwork manager's requests, which
// do nothing while the manager has no back end: the achievements screen (connecting first when needed),
// every leaderboard (an empty id), the service's own screen (no signed-in player needed), and the
// sign-in, which connects the services component it resolved after the base button's initialisation
// (unless switched off or already signed in); a click without that component raises
// NullReferenceException. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace OstrevanTracking
{
class GamersNetwork;
}

namespace Brenvik
{
class ShowAchievementsButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ShowAchievementsButton, ButtonClickHandler)

public:
    void OnClick() override;
};

class SignInButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(SignInButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<OstrevanTracking::GamersNetwork> platformServices;
};

class ShowServiceScreenButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ShowServiceScreenButton, ButtonClickHandler)

public:
    void OnClick() override;
};

class ShowLeaderboardsButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ShowLeaderboardsButton, ButtonClickHandler)

public:
    void OnClick() override;
};
} // namespace Brenvik
