/*
 * Forwards a click to the options page as its apply request; the page is resolved during
 * initialisation, alongside the base class's own routine.
 */
#include "Game/Options/OptionsApplyButton.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> OptionsApplyButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<AudioVolumeApplier>(this, optionsPage)));
}

void OptionsApplyButton::OnClick()
{
    optionsPage->RaiseMenuRequestA();
}
} // namespace Brenvik
