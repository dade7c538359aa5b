/*
 * Refreshes look for the highlight element until one is found; a click then hands it to the
 * connection tool and closes the menu.
 */
#include "Game/EditorControls/MenuConnectButton.h"

#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/Highlights/HighlightElement.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using Ostrevan::DependencyReadiness;

Ref<System::Object> MenuConnectButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of4(ButtonClickHandler::OnInitialize(),
                                     ResolveComponent<IEditorSelectionSource>(this, menuTargetSource),
                                     ResolveComponent<ConnectionTool>(this, connectionTool),
                                     ResolveComponent<EditorInteractionState>(this, editorState));
}

void MenuConnectButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    // A kept element ends the search, which saves the child lookup on later refreshes. A source
    // that is not ready is not read, and the next refresh tries again.
    if (element || !DependencyReadiness::IsDependencyReady(this, menuTargetSource.GetObject()))
        return;
    // With no object selected the element stays null, so the search goes on.
    if (Ref<LevelEditorObject> object = menuTargetSource->get_SelectedObject())
        element = object->GetComponentInChildren<HighlightElement>(false);
}

void MenuConnectButton::OnClick()
{
    if (connectionTool)
        connectionTool->BeginConnect(element);
    // The menu closes even when there is no connection tool.
    if (editorState)
        editorState->CloseContextMenu();
}
} // namespace Brenvik
