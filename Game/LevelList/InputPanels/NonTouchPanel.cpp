/*
 * Hides a panel in the touch mode: OnInitialize has inputMode resolved along with the base's work,
 * and OnRefresh negates IsMode, so a change from mode 1 to mode 2 leaves the panel visible.
 */
#include "Game/LevelList/InputPanels/NonTouchPanel.h"

#include "Game/LevelList/InputPanels/InputPanelsDetail.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void NonTouchPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> NonTouchPanel::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(UiVisibilityController::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<InputModeController>(this, inputMode)));
}

void NonTouchPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(!InputPanelsDetail::IsMode(inputMode, InputDevice::Touch));
}
} // namespace Brenvik
