#pragma once
// A visibility follower of a link's selection (preview link, links of the moved joint). Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class BridgeLink;
class SelectionController;

// Shown on a preview link and on the links of the joint being moved.
class LinkSelectionVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(LinkSelectionVisibility, VisibilityFollower)

public:
    void OnRefresh() override;

    Ref<SelectionController> selection;
    Ref<BridgeLink> link;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};
} // namespace Brenvik
