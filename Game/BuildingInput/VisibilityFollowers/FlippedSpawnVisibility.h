#pragma once
// A visibility follower shown while its spawn point is flipped. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class SpawnPoint;

class FlippedSpawnVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(FlippedSpawnVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<SpawnPoint> point;
};
} // namespace Brenvik
