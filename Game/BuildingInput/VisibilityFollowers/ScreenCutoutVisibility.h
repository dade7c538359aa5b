#pragma once
// A visibility follower of the screen's cutout. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

namespace Brenvik
{
class TableData;

// Fills the screen's cutout (the table data's test); the table data must be there.
class ScreenCutoutVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ScreenCutoutVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<TableData> tables;
};
} // namespace Brenvik
