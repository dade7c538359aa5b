/*
 * Refreshes the follower once, if there is one, and ends the enumeration.
 */
#include "Game/LevelObjects/DeferredRefreshStep.h"

#include "Game/LevelObjects/SwitchStateFollower.h"

namespace Brenvik
{
bool DeferredRefreshStep::MoveNext()
{
    if (follower)
        follower->Refresh();
    return false;
}
} // namespace Brenvik
