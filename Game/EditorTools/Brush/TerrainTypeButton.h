#pragma once
// A button of the terrain brush's type: it selects Types[typeNumber - 1] (typeNumber 1..3) and shows its
// highlight while that type is selected. Main thread.
#include "Game/EditorTools/Brush/TerrainBrush.h"
#include "Game/Menus/TargetedButton.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
class TerrainTypeButton final : public TargetedButton<TerrainBrush>
{
    SCRIPT_CLASS(TerrainTypeButton, TargetedButton<TerrainBrush>)

public:
    void OnRefresh() override;
    void OnClick() override;

    int32_t typeNumber = 1;
    Ref<QuarnEngine::GameObject> highlight;

private:
    SCRIPT_HIDDEN Ref<TerrainType> OwnType();
};
} // namespace Brenvik
