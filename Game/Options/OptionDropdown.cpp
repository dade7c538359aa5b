/*
 * Connects an option control to the requests of its options page. Initialisation resolves the page
 * and the text service, then subscribes the derived class's Apply and Revert; destruction takes
 * both off again.
 */
#include "Game/Options/OptionDropdown.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void OptionDropdown::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> OptionDropdown::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> OptionDropdown::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<AudioVolumeApplier>(this, optionsPage),
                                       ResolveComponent<LocalizationService>(this, texts));
    // Subscribing has to follow the wait, which fills optionsPage.
    optionsPage->add_MenuRequestB(System::Action<>::Bind<&OptionDropdown::Revert>(this));
    optionsPage->add_MenuRequestA(System::Action<>::Bind<&OptionDropdown::Apply>(this));
}

void OptionDropdown::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    // Runs on each activation, so a derived OnShown that adds listeners must remove them on
    // deactivation.
    OnShown();
}

void OptionDropdown::OnUninitialize()
{
    Ostrevan::ExtendedBehaviour::OnUninitialize();
    // Without a page there is nothing to unsubscribe from.
    if (!optionsPage)
        return;
    optionsPage->remove_MenuRequestB(System::Action<>::Bind<&OptionDropdown::Revert>(this));
    optionsPage->remove_MenuRequestA(System::Action<>::Bind<&OptionDropdown::Apply>(this));
}
} // namespace Brenvik
