/*
 * Forwards the click to the shared level state, force flag set.
 */
#include "Game/BuildButtons/BuildStateButton.h"

#include "Game/LevelState/StateBroadcaster.h"

namespace Brenvik
{
void BuildStateButton::OnClick()
{
    StateBroadcaster::get_Instance()->EnterBuilding(true);
}
} // namespace Brenvik
