#pragma once
// The visibility of a part of the terrain brush's panel: its children are visible exactly while the brush's
// selected type id is one of typeIds. Main thread.
#include "Game/EditorTools/Brush/TerrainBrush.h"
#include "Game/UiState/TypedUiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class TerrainTypeVisibility final : public TypedUiVisibilityController<TerrainBrush>
{
    SCRIPT_CLASS(TerrainTypeVisibility, TypedUiVisibilityController<TerrainBrush>)

public:
    void Ctor();
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<int32_t>> typeIds;
};
} // namespace Brenvik
