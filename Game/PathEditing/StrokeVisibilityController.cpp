/*
 * Copies the path editor's drag flag into SetVisible on every update, and leaves the visibility as
 * it stands while no editor is resolved.
 */
#include "Game/PathEditing/StrokeVisibilityController.h"

#include "Game/PathEditing/PathGridEditor.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> StrokeVisibilityController::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<PathGridEditor>(this, editor));
}

void StrokeVisibilityController::Update()
{
    if (editor)
        SetVisible(editor->get_IsDragging());
}
} // namespace Brenvik
