#pragma once
// A menu panel shown by the platform (and the store the build is for).
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
// Visible on the first phone platform with showOnPlatformOne, or on the fifth platform with
// showOnPlatformFive while the store link names the second store kind (a build for that store).
class PlatformPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(PlatformPanel, UiVisibilityController)

public:
    void Ctor();
    void OnRefresh() override;

    bool showOnPlatformOne = true;
    bool showOnPlatformFive = true;
};
} // namespace Brenvik
