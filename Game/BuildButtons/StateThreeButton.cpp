/*
 * Forwards its click straight to the singleton, so it needs no component lookup beforehand.
 */
#include "Game/BuildButtons/StateThreeButton.h"

#include "Game/LevelState/StateBroadcaster.h"

namespace Brenvik
{
void StateThreeButton::OnClick()
{
    StateBroadcaster::get_Instance()->EnterSecondary(true);
}
} // namespace Brenvik
