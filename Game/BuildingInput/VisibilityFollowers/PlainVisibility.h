#pragma once
// A visibility follower with no condition of its own. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class PlainVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(PlainVisibility, VisibilityFollower)
};
} // namespace Brenvik
