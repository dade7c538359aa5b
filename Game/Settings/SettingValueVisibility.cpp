/*
 * Resolves the settings during initialisation, then on each refresh looks for their mode name
 * among the listed values and shows or hides the element.
 */
#include "Game/Settings/SettingValueVisibility.h"

#include "Game/Settings/GameSettings.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void SettingValueVisibility::Ctor()
{
    values = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    UiVisibilityController::Ctor();
}

Ref<System::Object> SettingValueVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<GameSettings>(this, settings));
}

void SettingValueVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // Until the settings are ready and have a record, the visibility stays as the base refresh
    // left it.
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, settings) || !settings->get_Record())
        return;
    const Ref<System::String> mode = settings->get_modeName();
    bool listed = false;
    // Stops at the first match; a null list leaves listed false, which hides the element.
    for (int32_t i = 0; values && i < values->Count() && !listed; ++i)
        listed = System::String::Equals((*values)[i].Get(), mode.Get());
    SetVisible(listed);
}
} // namespace Brenvik
