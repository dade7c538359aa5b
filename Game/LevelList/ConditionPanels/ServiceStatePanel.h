#pragma once
// A menu panel shown by the game service's sign-in state and the platform.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/Tracking/GamersNetwork.h"

#include <cstdint>

namespace Brenvik
{
// Visible while the game service's sign-in state (GamersNetwork::SignInState) is expectedState, on the
// second-platform phones or everywhere with showOnAllPlatforms. Hidden without a game service.
class ServiceStatePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ServiceStatePanel, UiVisibilityController)

public:
    void Ctor();
    void OnRefresh() override;

    int32_t expectedState = 0;
    bool showOnAllPlatforms = false;
};
} // namespace Brenvik
