/*
 * Looks up a ScreenFlag during initialisation and copies its isSet into the view's visibility at
 * each refresh, once the base refresh has run.
 */
#include "Game/Screens/FlagVisibility.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace Brenvik
{
Ref<System::Object> FlagVisibility::OnInitialize()
{
    Ref<System::Object> defaults = UiVisibilityController::OnInitialize();
    // The flag's lookup joins the base routine in one set.
    return Ostrevan::RoutineSet::Of(defaults, ResolveComponent<ScreenFlag>(this, source));
}

void FlagVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    if (!source)
        ScriptRuntime::ThrowNullReference();
    SetVisible(source->isSet);
}
} // namespace Brenvik
