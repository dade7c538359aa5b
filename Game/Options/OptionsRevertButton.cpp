/*
 * Resolves the options page alongside the base button's own initialisation, so that a click can
 * pass the revert request straight on to optionsPage.
 */
#include "Game/Options/OptionsRevertButton.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> OptionsRevertButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<AudioVolumeApplier>(this, optionsPage)));
}

void OptionsRevertButton::OnClick()
{
    optionsPage->RaiseMenuRequestB();
}
} // namespace Brenvik
