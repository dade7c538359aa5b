#pragma once
// A visibility follower shown while the debug switch is active. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class DebugSwitch;

class DebugVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(DebugVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<DebugSwitch> debugSwitch;
};
} // namespace Brenvik
