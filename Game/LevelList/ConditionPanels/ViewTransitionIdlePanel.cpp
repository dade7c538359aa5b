/*
 * Shows the panel when the resolved camera view controller reports no transition progress;
 * OnRefresh requires the controller that OnInitialize resolves.
 */
#include "Game/LevelList/ConditionPanels/ViewTransitionIdlePanel.h"

#include "Game/Camera/Zoom/CameraViewController.h"
#include "Game/LevelList/ConditionPanels/PanelConditions.h"

namespace Brenvik
{
using namespace PanelConditions;

void ViewTransitionIdlePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> ViewTransitionIdlePanel::OnInitialize()
{
    return WithResolved(this, viewController);
}

void ViewTransitionIdlePanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    if (!viewController)
        ScriptRuntime::ThrowNullReference();
    // Exact comparison: any progress other than zero, however small, hides the panel.
    SetVisible(viewController->get_TransitionProgress() == 0.0f);
}
} // namespace Brenvik
