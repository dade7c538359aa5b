/*
 * Matches the button to the brush's selection by reference rather than by id, which works because
 * both sides take their types from the one shared list.
 */
#include "Game/EditorTools/Brush/TerrainTypeButton.h"

#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"

namespace Brenvik
{
Ref<TerrainType> TerrainTypeButton::OwnType()
{
    Ref<System::Collections::Generic::List<TerrainType>> all = TerrainBrush::get_Types();
    // A number outside 1..Count yields null, and OnClick then selects nothing; 3 reads index 2.
    return typeNumber >= 1 && typeNumber <= all->Count() ? (*all)[typeNumber - 1] : Ref<TerrainType>();
}

void TerrainTypeButton::OnRefresh()
{
    TargetedButton<TerrainBrush>::OnRefresh();
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, target))
        return;
    if (highlight)
        highlight->SetActive(target->get_SelectedType().Get() == OwnType().Get());
}

void TerrainTypeButton::OnClick()
{
    if (Ref<TerrainType> type = OwnType(); type && target)
        target->set_SelectedType(type);
}
} // namespace Brenvik
