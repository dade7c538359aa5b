/*
 * Shows its controls only while a level editor is resolved and its terrain layer equals the
 * configured layer.
 */
#include "Game/EditorControls/ModeControls/TerrainLayerVisibility.h"

namespace Brenvik
{
void TerrainLayerVisibility::OnRefresh()
{
    TypedUiVisibilityController<LevelEditor>::OnRefresh();
    SetVisible(target && target->get_TerrainLayer() == layer);
}
} // namespace Brenvik
