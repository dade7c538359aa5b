/*
 * Connects buttons and visibility controllers to the level editor's mode and terrain layer, and
 * one controller to the play state. Clicks write to the editor, while refreshes read the value
 * back from it. The mode controls look the editor up during start-up, whereas the terrain layer
 * button goes to the singleton at each use.
 */
#include "Game/EditorControls/EditorModeControls.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
Ref<System::Object> EditorModeButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(), ResolveComponent<LevelEditor>(this, levelEditor));
}

void EditorModeButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    // Until the editor is ready, the highlight keeps whatever state it has.
    if (highlight && Ostrevan::DependencyReadiness::IsDependencyReady(this, levelEditor))
        highlight->SetActive(levelEditor->get_Mode() == modeValue);
}

void EditorModeButton::OnClick()
{
    if (levelEditor)
        levelEditor->set_Mode(modeValue);
}

Ref<System::Object> EditorModeVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<LevelEditor>(this, levelEditor));
}

void EditorModeVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(levelEditor && levelEditor->get_Mode() == modeValue);
}

void TerrainLayerButton::OnActivate()
{
    ButtonClickHandler::OnActivate();
    UpdateIndicators();
}

void TerrainLayerButton::OnClick()
{
    if (LevelEditor::DoesInstanceExist())
        LevelEditor::get_Instance()->set_TerrainLayer(layer);
    // The indicators are read back from the editor, so they show the layer it holds after the call
    // and not simply this button's layer.
    UpdateIndicators();
}

void TerrainLayerButton::UpdateIndicators()
{
    // Without an editor both indicators stay as they are instead of being switched off.
    if (!LevelEditor::DoesInstanceExist())
        return;
    const int32_t current = LevelEditor::get_Instance()->get_TerrainLayer();
    if (firstIndicator)
        firstIndicator->SetActive(current == 0);
    if (secondIndicator)
        secondIndicator->SetActive(current == 1);
}

void TerrainLayerVisibility::OnRefresh()
{
    TypedUiVisibilityController<LevelEditor>::OnRefresh();
    SetVisible(target && target->get_TerrainLayer() == layer);
}

void PlayModeVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(QuarnEngine::Application::get_isPlaying());
}
} // namespace Brenvik
