/*
 * Writes one key of the UI state model on a click, using the model it resolved during
 * initialization.
 */
#include "Game/LevelList/MenuButtons/UiStateButton.h"

#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> UiStateButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<UiStateModel>(this, uiStates)));
}

void UiStateButton::OnClick()
{
    if (!get_enabled())
        return;
    // With clearState set, stateValue is ignored; the last argument asks for the notification.
    uiStates->SetValue(stateKey, clearState ? System::String::Empty() : stateValue, true);
}
} // namespace Brenvik
