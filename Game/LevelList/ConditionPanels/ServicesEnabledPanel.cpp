/*
 * Shows the negation of the service's disabled flag, read from the component that OnInitialize
 * resolves.
 */
#include "Game/LevelList/ConditionPanels/ServicesEnabledPanel.h"

#include "Game/LevelList/ConditionPanels/PanelConditions.h"

namespace Brenvik
{
using namespace PanelConditions;

void ServicesEnabledPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> ServicesEnabledPanel::OnInitialize()
{
    return WithResolved(this, platformServices);
}

void ServicesEnabledPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // The service must be resolved by now; an empty field raises a null reference.
    if (!platformServices)
        ScriptRuntime::ThrowNullReference();
    SetVisible(!platformServices->disabled);
}
} // namespace Brenvik
