#pragma once
// The resume button: the level state's resume. The level state is the StateBroadcaster singleton, taken at the
// click (made when there is none). Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
// The level state's resume (not forced, so that returning from the pause does not look like entering the
// state anew).
class ResumeButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ResumeButton, ButtonClickHandler)

public:
    void OnClick() override;
};
} // namespace Brenvik
