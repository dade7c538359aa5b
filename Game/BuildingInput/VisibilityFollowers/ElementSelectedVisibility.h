#pragma once
// A visibility follower of the session's picked bridge part. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class BridgeElement;
namespace Session
{
class SelectionManager;
}

// Shown while the session's picked bridge part is this element.
class ElementSelectedVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ElementSelectedVisibility, VisibilityFollower)

public:
    void OnRefresh() override;

    Ref<BridgeElement> element;
    Ref<Session::SelectionManager> current;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};
} // namespace Brenvik
