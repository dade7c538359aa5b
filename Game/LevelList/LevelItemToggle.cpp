/*
 * Ties a level item's toggle to the shared level selection. Initialisation resolves the references
 * and the toggle, activation subscribes to value changes and deactivation unsubscribes. Both the
 * change handler and each refresh end in SelectIfOn, which passes the item's model to the
 * selection.
 */
#include "Game/LevelList/LevelItemToggle.h"

#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelList/LevelItemQueries.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> LevelItemToggle::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> LevelItemToggle::InitializeSteps()
{
    co_yield SelectableComponent::OnInitialize();
    co_yield Ostrevan::RoutineSet::Of3(ResolveComponent<EntryView>(this, itemSource),
                                       ResolveComponent<LevelSelection>(this, selection),
                                       ResolveComponent<LevelCatalog>(this, refreshSource));
    // Taken last, after the base's routine has finished; the result is null when the selectable is
    // of another type.
    toggle = ScriptRuntime::As<QuarnEngine::UI::Toggle>(selectable.Get());
}

void LevelItemToggle::OnActivate()
{
    toggle->onValueChanged->AddListener(System::Action<bool>::Bind<&LevelItemToggle::OnToggleChanged>(this));
    SelectableComponent::OnActivate();
}

void LevelItemToggle::OnDeactivate()
{
    // Binds the same method and object as OnActivate, which is what identifies the listener to
    // remove.
    toggle->onValueChanged->RemoveListener(System::Action<bool>::Bind<&LevelItemToggle::OnToggleChanged>(this));
    SelectableComponent::OnDeactivate();
}

void LevelItemToggle::OnRefresh()
{
    SelectableComponent::OnRefresh();
    if (HasChanged(Ref<System::Object>(refreshSource)))
        selectable->set_interactable(LevelItemQueries::IsPlayable(itemSource->get_Model()));
    // Outside the change test, so a toggle that is already on selects its item without a change
    // event.
    SelectIfOn();
}

void LevelItemToggle::OnToggleChanged(bool)
{
    SelectIfOn();
}

void LevelItemToggle::SelectIfOn()
{
    if (toggle->get_isOn())
        selection->Select(itemSource->get_Model(), 0.0f);
}
} // namespace Brenvik
