#pragma once
// The level editor's mode and layer controls: a button per tool mode, whose highlight shows while its
// mode is the editor's; a button per terrain layer, with an indicator for each of the two layers; and
// the visibility controllers that follow the editor's mode, its terrain layer or whether the game plays.
// The editor marker only tags the editor's scene objects. Main thread.
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Game/UiState/UiVisibilityController.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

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

class EditorModeVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(EditorModeVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<LevelEditor> levelEditor;
    EditorToolMode modeValue = EditorToolMode::Terrain;
};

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

class TerrainLayerVisibility final : public TypedUiVisibilityController<LevelEditor>
{
    SCRIPT_CLASS(TerrainLayerVisibility, TypedUiVisibilityController<LevelEditor>)

public:
    void OnRefresh() override;

    int32_t layer = 0;
};

class PlayModeVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(PlayModeVisibility, UiVisibilityController)

public:
    void OnRefresh() override;
};

class EditorMarkerBehaviour final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EditorMarkerBehaviour, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
