#pragma once
// A visibility follower shown once its arrival goal is reached in its zone. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class ArrivalGoal;
class ArrivalZone;

class ArrivalGoalVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ArrivalGoalVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ArrivalGoal> goal;
    Ref<ArrivalZone> zone;
};
} // namespace Brenvik
