#pragma once
// A menu panel shown while the current level opens a mode.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "StandIns/ScriptRuntime/Object.h"

#include <cstdint>

namespace Brenvik
{
class LevelSource;

// Visible while the current level opens the mode index (PlayableEntry.IsModeOpen: mode 1 always, mode
// 2 once solved); hidden without a level.
class LevelAllowsPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(LevelAllowsPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    int32_t index = 0;
    Ref<LevelSource> levelSource;
};
} // namespace Brenvik
