#pragma once
// A visibility follower of the mirrored singleton's enabled state. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class EnabledSingletonVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(EnabledSingletonVisibility, VisibilityFollower)

public:
    void OnRefresh() override;
};
} // namespace Brenvik
