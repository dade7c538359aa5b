/*
 * A click writes this button's layer to the editor singleton, and the indicators are then set from
 * the layer the editor reports.
 */
#include "Game/EditorControls/ModeControls/TerrainLayerButton.h"

#include "Game/LevelEditor/LevelEditor.h"

namespace Brenvik
{
void TerrainLayerButton::OnActivate()
{
    ButtonClickHandler::OnActivate();
    UpdateIndicators();
}

void TerrainLayerButton::OnClick()
{
    if (LevelEditor::DoesInstanceExist())
        LevelEditor::get_Instance()->set_TerrainLayer(layer);
    UpdateIndicators();
}

void TerrainLayerButton::UpdateIndicators()
{
    // Without an editor both indicators stay as they are.
    if (!LevelEditor::DoesInstanceExist())
        return;
    // The editor's layer counts, not the button's: at 1 the first indicator goes off and the
    // second on.
    const int32_t current = LevelEditor::get_Instance()->get_TerrainLayer();
    if (firstIndicator)
        firstIndicator->SetActive(current == 0);
    if (secondIndicator)
        secondIndicator->SetActive(current == 1);
}
} // namespace Brenvik
