#pragma once
// The menu button that signs in to the game service: it connects the services component it resolved after the base
// button's initialisation (unless switched off or already signed in); a click without that component raises
// NullReferenceException. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace OstrevanTracking
{
class GamersNetwork;
}

namespace Brenvik
{
class SignInButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(SignInButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<OstrevanTracking::GamersNetwork> platformServices;
};
} // namespace Brenvik
