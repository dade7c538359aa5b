#pragma once
// A visibility of the level editor's controls that follows whether the game plays. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class PlayModeVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(PlayModeVisibility, UiVisibilityController)

public:
    void OnRefresh() override;
};
} // namespace Brenvik
