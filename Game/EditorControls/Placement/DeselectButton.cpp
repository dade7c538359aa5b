/*
 * Turns one click into the cancelling action that fits the editor's current mode. The selection,
 * the placement tool and the mode are looked up during initialisation, and a click that finds the
 * one it needs missing does nothing.
 */
#include "Game/EditorControls/Placement/DeselectButton.h"

#include "Game/EditorTools/ObjectPlacementTool.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Selection/SelectionManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> DeselectButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of4(ButtonClickHandler::OnInitialize(),
                                     ResolveComponent<EditorInteractionState>(this, editorState),
                                     ResolveComponent<Session::SelectionManager>(this, selection),
                                     ResolveComponent<ObjectPlacementTool>(this, placementTool));
}

void DeselectButton::OnClick()
{
    if (!editorState)
        return;
    const EditorMode mode = editorState->get_Mode();
    // The two branches exclude each other, so a click that drops a held object leaves the
    // selection alone; a second click, once idle, clears it.
    if (mode == EditorMode::Idle && selection && selection->get_Selected())
        selection->SetSelected(nullptr);
    else if (mode == EditorMode::Placing && placementTool)
        placementTool->Release();
}
} // namespace Brenvik
