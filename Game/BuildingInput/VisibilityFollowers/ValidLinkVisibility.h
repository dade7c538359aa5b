#pragma once
// A visibility follower shown while its bridge link is valid. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class BridgeLink;

class ValidLinkVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ValidLinkVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<BridgeLink> link;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};
} // namespace Brenvik
