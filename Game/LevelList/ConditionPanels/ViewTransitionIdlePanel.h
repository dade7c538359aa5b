#pragma once
// A menu panel shown while the camera view is not moving between its views.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "StandIns/ScriptRuntime/Object.h"

namespace Brenvik
{
class CameraViewController;

// Visible only while the camera view is not moving between its views (progress exactly 0).
class ViewTransitionIdlePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ViewTransitionIdlePanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<CameraViewController> viewController;
};
} // namespace Brenvik
