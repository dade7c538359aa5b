/*
 * Forwards the click to the shared level state's stop operation.
 */
#include "Game/BuildButtons/ForceStateEightButton.h"

#include "Game/LevelState/StateBroadcaster.h"

namespace Brenvik
{
void ForceStateEightButton::OnClick()
{
    StateBroadcaster::get_Instance()->Stop();
}
} // namespace Brenvik
