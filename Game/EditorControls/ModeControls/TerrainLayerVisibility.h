#pragma once
// A visibility of the level editor's controls that follows the editor's terrain layer. Main thread.
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/UiState/TypedUiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class TerrainLayerVisibility final : public TypedUiVisibilityController<LevelEditor>
{
    SCRIPT_CLASS(TerrainLayerVisibility, TypedUiVisibilityController<LevelEditor>)

public:
    void OnRefresh() override;

    int32_t layer = 0;
};
} // namespace Brenvik
