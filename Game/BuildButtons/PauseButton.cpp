/*
 * Forwards each click to the state broadcaster and keeps no state of its own.
 */
#include "Game/BuildButtons/PauseButton.h"

#include "Game/LevelState/StateBroadcaster.h"

namespace Brenvik
{
void PauseButton::OnClick()
{
    StateBroadcaster::get_Instance()->Pause();
}
} // namespace Brenvik
