#pragma once
// A visibility of the level editor's controls that follows the editor's mode. Main thread.
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class EditorModeVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(EditorModeVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<LevelEditor> levelEditor;
    EditorToolMode modeValue = EditorToolMode::Terrain;
};
} // namespace Brenvik
