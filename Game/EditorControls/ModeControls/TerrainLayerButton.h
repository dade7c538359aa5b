#pragma once
// The level editor's button for one terrain layer, with an indicator for each of the two layers. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
// Reads the editor's singleton directly: it needs no resolution.
class TerrainLayerButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(TerrainLayerButton, ButtonClickHandler)

public:
    // The base hooks the click; then the indicators.
    void OnActivate() override;
    void OnClick() override;
    // The first indicator shows on layer 0, the second on layer 1; any other layer shows neither.
    void UpdateIndicators();

    int32_t layer = 0;
    Ref<QuarnEngine::GameObject> firstIndicator;
    Ref<QuarnEngine::GameObject> secondIndicator;
};
} // namespace Brenvik
