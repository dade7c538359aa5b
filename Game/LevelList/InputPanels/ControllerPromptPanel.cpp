/*
 * Shows a prompt in the game pad mode, optionally narrowed by a flag above it. InitializeSteps
 * yields the base's work and the mode lookup, then searches the parents for the flag source.
 * Update polls that flag and calls OnRefresh on a change; OnRefresh reads the flag from the
 * source, so lastParentFlag serves only Update's comparison.
 */
#include "Game/LevelList/InputPanels/ControllerPromptPanel.h"

#include "Game/LevelList/InputPanels/InputPanelsDetail.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void ControllerPromptPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> ControllerPromptPanel::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ControllerPromptPanel::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(UiVisibilityController::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<InputModeController>(this, inputMode)));
    if (!followParentFlag)
        co_return;
    parentFlagSource = GetComponentInParent<PanelFlagSource>();
    if (!parentFlagSource)
        followParentFlag = false;
}

void ControllerPromptPanel::Update()
{
    // The null tests must precede IsMode, which dereferences inputMode. In other modes
    // lastParentFlag keeps its old value, so a remaining difference is picked up once the game pad
    // mode returns.
    if (!followParentFlag || !inputMode || !parentFlagSource || !InputPanelsDetail::IsMode(inputMode, InputDevice::Gamepad))
        return;
    const bool flag = parentFlagSource->flag;
    if (flag != lastParentFlag)
    {
        lastParentFlag = flag;
        OnRefresh();
    }
}

void ControllerPromptPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    const bool gamepad = InputPanelsDetail::IsMode(inputMode, InputDevice::Gamepad);
    SetVisible(followParentFlag ? parentFlagSource && parentFlagSource->flag && gamepad : gamepad);
}
} // namespace Brenvik
