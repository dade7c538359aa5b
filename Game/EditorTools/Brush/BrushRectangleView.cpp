/*
 * Projects the brush's two drag corners through the game camera and writes the result as position
 * and size of an interface rectangle. Initialisation gathers the camera and three tracked
 * dependencies; each refresh then passes a readiness check and a state check before it reads the
 * brush. Nothing is kept between refreshes except what is already on the rectangle and graphic.
 */
#include "Game/EditorTools/Brush/BrushRectangleView.h"

#include "Game/Camera/GameCamera.h"
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTools/Brush/TerrainBrush.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"

#include <algorithm>

namespace Brenvik
{
Ref<System::Object> BrushRectangleView::OnInitialize()
{
    rect = get_gameObject()->GetComponent<QuarnEngine::RectTransform>();
    graphic = get_gameObject()->GetComponent<QuarnEngine::UI::Graphic>();
    // A camera assigned beforehand is kept; the scene is searched only without one.
    if (!worldCamera)
        worldCamera = QuarnEngine::Object::FindObjectOfType<GameCamera>();
    return Ostrevan::RoutineSet::Of4(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     ResolveComponent<StateBroadcaster>(this, stateBroadcaster),
                                     ResolveComponent<LevelEditor>(this, levelEditor),
                                     ResolveComponent<TerrainBrush>(this, brush));
}

void BrushRectangleView::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    using Ostrevan::DependencyReadiness;
    // Any of the three changing moves the rectangle.
    if (!DependencyReadiness::IsDependencyReady(this, stateBroadcaster) &&
        !DependencyReadiness::IsDependencyReady(this, brush) && !DependencyReadiness::IsDependencyReady(this, levelEditor))
        return;
    // Leaving here changes nothing, so the rectangle keeps its last position, size and colour.
    if (!stateBroadcaster || !levelEditor || !brush || stateBroadcaster->get_State() != LevelEditor::kEditingState ||
        levelEditor->get_Mode() != EditorToolMode::Terrain || !worldCamera)
        return;
    const QuarnEngine::Vector2 a = brush->get_DragStart();
    const QuarnEngine::Vector2 c = brush->get_DragCurrent();
    // Corners are the cells' lower-left corners: the upper one spans its whole cell.
    const QuarnEngine::Vector3 lower{std::min(a.x, c.x), std::min(a.y, c.y), 0.0f};
    // The drag may run in any direction. From (3,1) to (1,2) with cell size s, lower is (1,1) and
    // upper is (3 + s, 2 + s).
    const QuarnEngine::Vector3 upper{std::max(a.x, c.x) + LevelArea::kCellSize, std::max(a.y, c.y) + LevelArea::kCellSize, 0.0f};
    // Screen positions are divided by the canvas scale: at scale 2, 400 pixels become 200 units. A
    // zero scale counts as 1 to avoid dividing by zero.
    const float f = scaleFactor != 0.0f ? scaleFactor : 1.0f;
    const QuarnEngine::Vector2 from = worldCamera->WorldToScreen(lower) * (1.0f / f);
    const QuarnEngine::Vector2 to = worldCamera->WorldToScreen(upper) * (1.0f / f);
    if (rect)
    {
        rect->set_anchoredPosition(from);
        rect->set_sizeDelta(to - from);
    }
    // With no type selected the graphic keeps its previous colour.
    if (graphic && brush->get_SelectedType())
        graphic->set_color(brush->get_SelectedType()->color);
}
} // namespace Brenvik
