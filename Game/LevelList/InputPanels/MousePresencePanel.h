#pragma once
// A panel visible while the platform supports a mouse and one is present.
// It computes its condition in OnRefresh and passes it to the visibility base, which shows or hides its
// children; its resolved components make it refresh at every change. Input modes are
// InputModeController's: 0 touch, 1 mouse and keyboard, 2 game pad. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
// Visible while the platform supports a mouse and one is present; with the support off it disables and
// hides itself at enable and checks nothing until enabled again.
class MousePresencePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(MousePresencePanel, UiVisibilityController)

public:
    void Ctor();
    void OnEnable();
    void Update();
    void OnRefresh() override;
    bool get_ShouldShow();

    bool mouseShown = false;
    bool mouseSupported = false;
};
} // namespace Brenvik
