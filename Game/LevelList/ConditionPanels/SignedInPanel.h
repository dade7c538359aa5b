#pragma once
// A menu panel shown while the game service's player is signed in.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
// Visible while a game service exists and its player is signed in.
class SignedInPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(SignedInPanel, UiVisibilityController)

public:
    void Ctor();
    void OnRefresh() override;
};
} // namespace Brenvik
