/*
 * Ties a panel's visibility to its button: initialization bundles the button lookup with the
 * base's own work, and each refresh reads respondsToInputCommand through button, which must be set
 * by then.
 */
#include "Game/LevelList/InputPanels/CommandHintPanel.h"

#include "Game/Menus/ButtonClickHandler.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void CommandHintPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> CommandHintPanel::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(UiVisibilityController::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<ButtonClickHandler>(this, button)));
}

void CommandHintPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(button->respondsToInputCommand);
}
} // namespace Brenvik
