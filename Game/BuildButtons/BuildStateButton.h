#pragma once
// The building button: enters the level state's building. The level state is the StateBroadcaster singleton,
// taken at the click (made when there is none). Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
// The building state, forced: 9 for a level of kind 1, else 2, worked out at the click.
class BuildStateButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(BuildStateButton, ButtonClickHandler)

public:
    void OnClick() override;
};
} // namespace Brenvik
