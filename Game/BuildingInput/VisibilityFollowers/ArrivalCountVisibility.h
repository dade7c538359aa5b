#pragma once
// A visibility follower shown while its arrival zone counts an arrival. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class ArrivalZone;

class ArrivalCountVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ArrivalCountVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ArrivalZone> zone;
};
} // namespace Brenvik
