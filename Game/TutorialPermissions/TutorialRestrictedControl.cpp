/*
 * Waits in a coroutine for the tutorial permissions, then sets the control's interactable state,
 * and sets it again on each refresh that finds the permissions changed.
 */
#include "Game/TutorialPermissions/TutorialRestrictedControl.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/UI/Selectable.h"

#include <iterator>

namespace Brenvik
{
Ref<System::Object> TutorialRestrictedControl::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> TutorialRestrictedControl::InitializeSteps()
{
    // The permissions come first, because get_IsAllowed reads them for a mapped kind.
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<TutorialPermissions>(this, permissions));
    control = GetComponent<QuarnEngine::UI::Selectable>();
    control->set_interactable(get_IsAllowed());
}

void TutorialRestrictedControl::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (HasChanged(Ref<System::Object>(permissions)))
        control->set_interactable(get_IsAllowed());
}

bool TutorialRestrictedControl::get_IsAllowed() const
{
    // Kind 7 gives permission 11 and kind 13 gives 21; kinds -1 and 14 return here, before the
    // table is indexed.
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kPermissionOfKind)))
        return true;
    return permissions->IsPermitted(kPermissionOfKind[kind]);
}
} // namespace Brenvik
