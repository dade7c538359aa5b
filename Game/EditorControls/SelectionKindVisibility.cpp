/*
 * Compares the number of the selected object's kind with the kinds list on each refresh; a missing
 * or uninitialised source, no selection and an empty list all hide the children.
 */
#include "Game/EditorControls/SelectionKindVisibility.h"

#include "Game/LevelEditor/LevelEditorObject.h"

namespace Brenvik
{
void SelectionKindVisibility::Ctor()
{
    kinds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    TypedUiVisibilityController<IEditorSelectionSource>::Ctor();
}

void SelectionKindVisibility::OnRefresh()
{
    TypedUiVisibilityController<IEditorSelectionSource>::OnRefresh();
    Ref<LevelEditorObject> selected = target && target->get_IsInitialized() ? target->get_SelectedObject() : nullptr;
    SetVisible(selected && kinds->Contains(EditorObjectKinds::ToNumber(selected->kind)));
}
} // namespace Brenvik
