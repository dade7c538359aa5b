/*
 * Hides the variant choice at refresh unless there is something to choose between.
 */
#include "Game/EditorControls/PanelStates/VariantChoiceVisibility.h"

#include "Game/EditorControls/PanelStates/EditorPanelSources.h"

namespace Brenvik
{
void VariantChoiceVisibility::OnRefresh()
{
    TypedUiVisibilityController<KindSource>::OnRefresh();
    // An unset source gives a null kind, hidden like one variant.
    Ref<EditorObjectKind> kind = EditorPanelSources::IsSet(target.GetObject()) ? target->get_Value() : Ref<EditorObjectKind>();
    SetVisible(kind && kind->variants->Count() > 1);
}
} // namespace Brenvik
