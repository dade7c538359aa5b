#pragma once
// A visibility follower of the joint a dragged link ends at. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class BridgeJoint;
class LinkBuilder;

// Shown on the joint the dragged link ends at.
class BuildEndJointVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(BuildEndJointVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<LinkBuilder> builder;
    Ref<BridgeJoint> joint;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};
} // namespace Brenvik
