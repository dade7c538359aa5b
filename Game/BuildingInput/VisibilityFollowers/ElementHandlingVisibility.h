#pragma once
// A visibility follower shown while the vehicle handling state is available. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class BridgeElement;
class VehicleHandlingState;

class ElementHandlingVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ElementHandlingVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<BridgeElement> element;
    Ref<VehicleHandlingState> handling;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};
} // namespace Brenvik
