/*
 * Decides visibility by comparing the controller's mode, cast to int32_t, with the mode field; the
 * default 0 therefore means touch, and inputMode has to be resolved before OnRefresh reads it.
 */
#include "Game/LevelList/InputPanels/InputModeMatchPanel.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void InputModeMatchPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> InputModeMatchPanel::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(UiVisibilityController::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<InputModeController>(this, inputMode)));
}

void InputModeMatchPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(static_cast<int32_t>(inputMode->get_Mode()) == mode);
}
} // namespace Brenvik
