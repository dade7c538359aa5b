/*
 * Compares the mover's mode with this control's value on a refresh and shows or hides the panel to
 * match, after the shared start routine has resolved both.
 */
#include "Game/BuildButtons/ModeControls/SelectedModePanel.h"

#include "Game/BuildButtons/ModeControls/ModeControlsDetail.h"
#include "Game/Input/JointMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

Ref<System::Object> SelectedModePanel::OnInitialize()
{
    return ModeControlsDetail::WithModeReferences(this, UiVisibilityController::OnInitialize());
}

void SelectedModePanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // The base refresh above runs even when neither changed; only the comparison and SetVisible
    // are skipped.
    if (!HasChanged(Ref<System::Object>(jointMover), Ref<System::Object>(modeSource)))
        return;
    SetVisible(jointMover->get_Mode() == modeSource->get_Value());
}
} // namespace Brenvik
