/*
 * Forwards a click to the editor's interaction state, which closes the context menu. The state is
 * looked up together with the base button's own initialisation.
 */
#include "Game/EditorControls/ObjectControls/CloseContextMenuButton.h"

#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> CloseContextMenuButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                    ResolveComponent<EditorInteractionState>(this, editorState));
}

void CloseContextMenuButton::OnClick()
{
    // A click that comes before the state is resolved does nothing.
    if (editorState)
        editorState->CloseContextMenu();
}
} // namespace Brenvik
