#pragma once
// The level editor's button for one tool mode, whose highlight shows while its mode is the editor's. Main thread.
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
class EditorModeButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(EditorModeButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    // The highlight shows exactly while the editor is in this button's mode.
    void OnRefresh() override;
    // The editor's mode becomes this button's; the current mode changes nothing.
    void OnClick() override;

    Ref<LevelEditor> levelEditor;
    Ref<QuarnEngine::GameObject> highlight;
    EditorToolMode modeValue = EditorToolMode::Terrain;
};
} // namespace Brenvik
