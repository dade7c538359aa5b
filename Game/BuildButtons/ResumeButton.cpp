/*
 * Forwards each click to the state broadcaster, passing false to its resume.
 */
#include "Game/BuildButtons/ResumeButton.h"

#include "Game/LevelState/StateBroadcaster.h"

namespace Brenvik
{
void ResumeButton::OnClick()
{
    StateBroadcaster::get_Instance()->Resume(false);
}
} // namespace Brenvik
