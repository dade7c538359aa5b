/*
 * Each refresh looks the selected type's id up in the list and passes the answer to SetVisible,
 * once the brush is ready.
 */
#include "Game/EditorTools/Brush/TerrainTypeVisibility.h"

#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"

namespace Brenvik
{
void TerrainTypeVisibility::Ctor()
{
    typeIds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    TypedUiVisibilityController<TerrainBrush>::Ctor();
}

void TerrainTypeVisibility::OnRefresh()
{
    TypedUiVisibilityController<TerrainBrush>::OnRefresh();
    // With no type selected there is no id to look up.
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, target) || !target->get_SelectedType())
        return;
    SetVisible(typeIds->Contains(target->get_SelectedType()->id));
}
} // namespace Brenvik
