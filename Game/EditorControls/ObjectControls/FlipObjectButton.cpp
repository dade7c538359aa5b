/*
 * Asks the flip tool on refresh whether the owner can be flipped, and has it do the flip on click.
 * The owner comes from the selection source both times.
 */
#include "Game/EditorControls/ObjectControls/FlipObjectButton.h"

#include "Game/EditorControls/ObjectControls/ObjectEditorOwner.h"
#include "Game/LevelEditor/ObjectFlipTool.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using ObjectEditorOwner::OwnerOf;

Ref<System::Object> FlipObjectButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(ButtonClickHandler::OnInitialize(),
                                     ResolveComponent<IEditorSelectionSource>(this, selectionSource),
                                     ResolveComponent<ObjectFlipTool>(this, flipTool));
}

void FlipObjectButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    // Without a button or tool the interactability is left alone. CanFlip also receives a null
    // owner when nothing is selected.
    if (button && flipTool)
        button->set_interactable(flipTool->CanFlip(OwnerOf(selectionSource)));
}

void FlipObjectButton::OnClick()
{
    // Reading the owner again makes the flip act on the current selection.
    if (flipTool)
        flipTool->Flip(OwnerOf(selectionSource));
}
} // namespace Brenvik
