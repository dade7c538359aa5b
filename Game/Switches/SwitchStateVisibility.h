#pragma once
// SwitchStateVisibility: an interface element shown while its follower is on; it refreshes when the
// follower notifies a change. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class SwitchStateFollower;

class SwitchStateVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(SwitchStateVisibility, UiVisibilityController)

public:
    // The children's default state and the follower (tracked).
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<SwitchStateFollower> follower;
};
} // namespace Brenvik
