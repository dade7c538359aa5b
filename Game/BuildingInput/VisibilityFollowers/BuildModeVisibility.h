#pragma once
// A visibility follower shown while the link builder drags a link. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class LinkBuilder;

class BuildModeVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(BuildModeVisibility, VisibilityFollower)

public:
    void OnRefresh() override;

    Ref<LinkBuilder> builder;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};
} // namespace Brenvik
