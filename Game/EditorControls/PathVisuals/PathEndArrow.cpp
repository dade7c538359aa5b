/*
 * Places an arrow just outside the first or last point of a path, and hides it when its handle's
 * point is not an end. Initialisation takes the path from the selected object. The enable and
 * disable callbacks then hold at most one subscription to the path's change event, and each change
 * works out the placement again.
 */
#include "Game/EditorControls/PathVisuals/PathEndArrow.h"

#include "Game/EditorHandles/PathPointHandle.h"
#include "Game/EditorTools/EditorPointDragTool.h"
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"

namespace Brenvik
{
using QuarnEngine::Vector2;

using QuarnEngine::Vector3;

bool PathEndArrow::OutwardDirection(const Ref<System::Collections::Generic::List<ShapePoint>>& points, int32_t index,
                                    Vector2& direction)
{
    const int32_t count = points ? points->Count() : 0;
    if (index < 0 || count < 2 || (index != 0 && index != count - 1))
        return false;
    // The step leads from the end into the path: with 4 points, index 3 gives step -1 and
    // neighbour 2.
    const int32_t step = index == 0 ? 1 : -1;
    const Vector2 end = (*points)[index]->position;
    direction = (end - (*points)[index + step]->position).get_normalized();
    const int32_t further = index + 2 * step;
    // A zero direction means the neighbour lies on the end. With only two points there is none
    // further in (index 0 gives further = 2, not below count 2), so the result is true with a zero
    // direction.
    if (direction == Vector2{} && further >= 0 && further < count)
        direction = (end - (*points)[further]->position).get_normalized();
    return true;
}

Ref<System::Object> PathEndArrow::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> PathEndArrow::InitializeSteps()
{
    co_yield TypedUiVisibilityController<IEditorSelectionSource>::OnInitialize();
    path = target ? EditorPointDragTool::ShapeOf(target->get_SelectedObject()) : Ref<PolylineShape>();
    // An enable that ran before the path was known subscribed nothing, so it is made up for here;
    // m_Subscribed keeps this from adding the handler twice.
    if (get_isActiveAndEnabled())
    {
        Subscribe(true);
        UpdateArrow();
    }
}

void PathEndArrow::OnEnable()
{
    TypedUiVisibilityController<IEditorSelectionSource>::OnEnable();
    Subscribe(true);
    UpdateArrow();
}

void PathEndArrow::OnDisable()
{
    UiVisibilityController::OnDisable();
    Subscribe(false);
}

void PathEndArrow::Subscribe(bool subscribe)
{
    if (!path || subscribe == m_Subscribed)
        return;
    if (!m_OnChanged)
        m_OnChanged = System::Action<>::Bind<&PathEndArrow::UpdateArrow>(this);
    if (subscribe)
        path->add_Changed(m_OnChanged);
    else
        path->remove_Changed(m_OnChanged);
    m_Subscribed = subscribe;
}

void PathEndArrow::UpdateArrow()
{
    if (!path || !pointHandle)
        return;
    Vector2 direction{};
    if (!OutwardDirection(path->points, path->points->IndexOf(pointHandle->point), direction))
    {
        SetVisible(false);
        return;
    }
    // With distance 32, an outward direction of (0, 1) puts the arrow at local (0, 32).
    const Vector2 offset = direction * static_cast<float>(distance);
    get_transform()->set_localPosition(Vector3{offset.x, offset.y, 0.0f});
    SetVisible(true);
}
} // namespace Brenvik
