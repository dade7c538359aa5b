/*
 * Looks up the owner's kind in the level editor and shows the controls if that kind allows its
 * action. The typed base supplies the selection source as target, while the level editor is
 * resolved here.
 */
#include "Game/EditorControls/ObjectControls/KindActionVisibility.h"

#include "Game/EditorControls/ObjectControls/ObjectEditorOwner.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using ObjectEditorOwner::OwnerOf;

Ref<System::Object> KindActionVisibility::OnInitialize()
{
    Ref<System::Object> base = TypedUiVisibilityController<IEditorSelectionSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LevelEditor>(this, levelEditor));
}

void KindActionVisibility::OnRefresh()
{
    TypedUiVisibilityController<IEditorSelectionSource>::OnRefresh();
    if (!target || !target->get_IsInitialized())
        SetVisible(defaultVisible);
    Ref<LevelEditorObject> owner = OwnerOf(target);
    // Without an owner or a level editor the kind cannot be judged, so the visibility is not
    // changed further.
    if (!owner || !levelEditor)
        return;
    Ref<EditorObjectKind> kind = levelEditor->FindObjectKind(owner->kind);
    // A kind that the editor does not find hides the controls.
    SetVisible(kind && kind->AllowsAction());
}
} // namespace Brenvik
