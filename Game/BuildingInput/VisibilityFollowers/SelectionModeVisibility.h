#pragma once
// A visibility follower of the selection mode. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class SelectionMode;

class SelectionModeVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(SelectionModeVisibility, VisibilityFollower)

public:
    void OnRefresh() override;

    Ref<SelectionMode> mode;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};
} // namespace Brenvik
