/*
 * Compares the reset button's progress with step; OnInitialize resolves the button that OnRefresh
 * then requires.
 */
#include "Game/LevelList/ConditionPanels/ResetStepPanel.h"

#include "Game/LevelList/ConditionPanels/PanelConditions.h"
#include "Game/Options/ResetProgressButton.h"

namespace Brenvik
{
using namespace PanelConditions;

void ResetStepPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> ResetStepPanel::OnInitialize()
{
    return WithResolved(this, resetButton);
}

void ResetStepPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    if (!resetButton)
        ScriptRuntime::ThrowNullReference();
    // Only an exact match shows: with step 1, progress 2 hides the panel again.
    SetVisible(resetButton->get_progress() == step);
}
} // namespace Brenvik
