/*
 * Previews the editor's current stroke by turning it into a canvas rectangle each frame. Update
 * reads the start and pointer from the editor and, for a draw stroke, passes them through the same
 * bounds, ordering and PaintLine steps as the commit, in simulation. Until the components found by
 * OnInitialize are present, it leaves the rectangle as it was.
 */
#include "Game/PathEditing/StrokeRectDisplay.h"

#include "Game/LevelEditor/LevelEditor.h"
#include "Game/PathEditing/PathGridEditor.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Ref<System::Object> StrokeRectDisplay::OnInitialize()
{
    rectangle = get_gameObject()->GetComponent<QuarnEngine::RectTransform>();
    graphic = get_gameObject()->GetComponent<QuarnEngine::UI::Graphic>();
    return Ostrevan::RoutineSet::Of5(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     ResolveComponent<LevelEditor>(this, modeSwitch),
                                     ResolveComponent<PathGridEditor>(this, editor),
                                     ResolveComponent<QuarnEngine::Canvas>(this, canvas),
                                     ResolveComponent<OstrevanAudio::CameraProjectionController>(this, projection));
}

void StrokeRectDisplay::Update()
{
    if (!modeSwitch || modeSwitch->get_Mode() != EditorToolMode::Paths || !editor || !editor->get_IsDragging())
        return;
    const Ref<PaintMode> mode = editor->get_CurrentMode();
    if (!mode || !rectangle || !projection)
        return;
    Vector2 lower{};
    Vector2 upper{};
    PathGridEditor::StrokeBounds(mode->kind, editor->get_StrokeStart(), editor->get_PointerPosition(), lower, upper);
    constexpr float kHalfCell = PathGridEditor::CellSize / 2;
    if (mode->kind != PaintKinds::kErase)
    {
        Vector2Int first{};
        Vector2Int end{};
        editor->OrderStrokeCells(editor->WorldToCell(lower.x, lower.y), editor->WorldToCell(upper.x, upper.y), first, end);
        bool ok = true;
        editor->PaintLine(first, end, ok, true);
        const Vector3 from = PathGridEditor::CellCenter(first);
        const Vector3 to = PathGridEditor::CellCenter(end);
        // The run may go left or down, so the centres are sorted again before the half cells are
        // added. With a cell size of 1, centres 2.5 and 5.5 give edges 2 and 6.
        PathGridEditor::StrokeBounds(mode->kind, Vector2{from.x, from.y}, Vector2{to.x, to.y}, lower, upper);
        lower = Vector2{lower.x - kHalfCell, lower.y - kHalfCell};
        upper = Vector2{upper.x + kHalfCell, upper.y + kHalfCell};
    }
    else
        upper = Vector2{upper.x + PathGridEditor::CellSize, upper.y + PathGridEditor::CellSize};
    // Dividing pixels by the scale gives canvas units: 300 pixels at scale 2 become 150. The
    // fallback of 1 avoids dividing by zero.
    const float scale = canvas && canvas->get_scaleFactor() > 0.0f ? canvas->get_scaleFactor() : 1.0f;
    const Vector2 a = projection->WorldToScreen(Vector3{lower.x, lower.y, 0.0f});
    const Vector2 b = projection->WorldToScreen(Vector3{upper.x, upper.y, 0.0f});
    const Vector2 low{a.x / scale, a.y / scale};
    const Vector2 high{b.x / scale, b.y / scale};
    rectangle->set_anchoredPosition(low);
    rectangle->set_sizeDelta(Vector2{high.x - low.x, high.y - low.y});
    if (graphic)
        graphic->set_color(mode->color);
}
} // namespace Brenvik
