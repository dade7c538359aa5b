/*
 * Refreshes the follower, if one is set, and reports no further step.
 */
#include "Game/Switches/DeferredRefreshStep.h"

#include "Game/Switches/SwitchStateFollower.h"

namespace Brenvik
{
bool DeferredRefreshStep::MoveNext()
{
    if (follower)
        follower->Refresh();
    return false;
}
} // namespace Brenvik
