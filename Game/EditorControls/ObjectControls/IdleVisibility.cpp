/*
 * Shows its controls while the interaction state reports idle, and hides them otherwise, including
 * while no state is resolved.
 */
#include "Game/EditorControls/ObjectControls/IdleVisibility.h"

#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> IdleVisibility::OnInitialize()
{
    // The default child state is applied here directly; the base class's OnInitialize is not
    // called.
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<EditorInteractionState>(this, editorState));
}

void IdleVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(editorState && editorState->get_Idle());
}
} // namespace Brenvik
