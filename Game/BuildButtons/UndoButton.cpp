/*
 * Resolves the bridge controller together with the base button's routine, then passes each click
 * on to the undo of the controller's Editing() object.
 */
#include "Game/BuildButtons/UndoButton.h"

#include "Game/Bridge/BridgeController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> UndoButton::OnInitialize()
{
    Ref<System::Object> base = ButtonClickHandler::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<BridgeController>(this, construction));
}

void UndoButton::OnClick()
{
    construction->Editing().Undo();
}
} // namespace Brenvik
