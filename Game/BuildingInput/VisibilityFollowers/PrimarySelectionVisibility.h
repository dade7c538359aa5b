#pragma once
// A visibility follower of the joint being moved. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class BridgeJoint;
class SelectionController;
class SelectionMode;

// Shown on the joint being moved.
class PrimarySelectionVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(PrimarySelectionVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<SelectionController> selection;
    Ref<SelectionMode> gate;
    Ref<BridgeJoint> joint;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};
} // namespace Brenvik
