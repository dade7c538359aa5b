#pragma once
// A visibility follower of the joints a drag may end at or a move may snap to. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class BridgeJoint;
class LinkBuilder;
class SelectionController;

// Shown on the joints a drag may end at and the joints a move may snap to.
class BuildCandidateVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(BuildCandidateVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<LinkBuilder> builder;
    Ref<SelectionController> selection;
    Ref<BridgeJoint> joint;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};
} // namespace Brenvik
