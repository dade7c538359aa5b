/*
 * Four scene behaviours keep editor visuals and colliders in step with a dragged connection or
 * with the points of a polyline. Each initialises in a coroutine that first yields the base
 * initialisation and then takes up references the other methods work with. After that, events
 * drive the work: pointer moves stretch the drag line, and a shape's Changed event rebuilds the
 * segment boxes and moves the end arrow. The extend button works the other way round, editing the
 * point list on a click and then having the shape rebuilt.
 */
#include "Game/EditorControls/PathVisuals.h"

#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/EditorHandles/EditorHandle.h"
#include "Game/EditorHandles/PathPointHandle.h"
#include "Game/EditorTools/EditorDragTools.h"
#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/IHighlightElementSource.h"
#include "Game/Input/EditorInputGate.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"
#include "Game/PhysicsComponents/Polylines/ShapePoint.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Ref<System::Object> ConnectionDragLine::OnInitialize()
{
    line = GetComponent<QuarnEngine::RectTransform>();
    if (Ref<QuarnEngine::Transform> parent = get_transform()->get_parent())
        anchor = parent->GetComponent<QuarnEngine::RectTransform>();
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ConnectionDragLine::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of5(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<ConnectionTool>(this, connectionTool),
                                       ResolveComponent<QuarnEngine::Canvas>(this, canvas),
                                       ResolveComponent<EditorInteractionState>(this, editorState),
                                       ResolveComponent<IHighlightElementSource>(this, elementSource));
    // Without a tool there is no event to follow; m_OnPointerMoved then stays null, which
    // OnDestroy checks before removing it.
    if (!connectionTool)
        co_return;
    m_OnPointerMoved = System::Action<Vector2>::Bind<&ConnectionDragLine::UpdateLine>(this);
    connectionTool->add_PointerMoved(m_OnPointerMoved);
}

void ConnectionDragLine::OnDestroy()
{
    if (connectionTool && m_OnPointerMoved)
        connectionTool->remove_PointerMoved(m_OnPointerMoved);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

Ref<IHighlightElement> ConnectionDragLine::get_CurrentElement()
{
    return elementSource ? elementSource->get_Element() : Ref<IHighlightElement>();
}

void ConnectionDragLine::UpdateLine(Vector2 screenPosition)
{
    if (!line || !anchor)
        return;
    Ref<QuarnEngine::Camera> camera = canvas ? canvas->get_worldCamera() : Ref<QuarnEngine::Camera>();
    Vector2 local{};
    if (!QuarnEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(anchor, screenPosition, camera, local))
        local = Vector2{};
    // Only the width changes; the height, which is the line's thickness, is kept. A local point of
    // (3, 4) gives a width of 5 and a rotation of about 53 degrees; (0, -10) gives 10 and -90.
    line->set_sizeDelta(Vector2{local.get_magnitude(), line->get_sizeDelta().y});
    line->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, Vector2::SignedAngle(Vector2{1.0f, 0.0f}, local)));
}

Ref<System::Object> PathColliderChain::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> PathColliderChain::InitializeSteps()
{
    // The shape has to be there; the reference is taken from the parents below.
    Ref<PolylineShape> shape;
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<PolylineShape>(this, shape, nullptr, true, true, false));
    owner = GetComponentInParent<LevelEditorObject>();
    pathShape = GetComponentInParent<PolylineShape>();
    // OnEnable may have run while pathShape was still null, when Subscribe returns early, so the
    // subscription is made up for here. An inactive object passes false, which matches the initial
    // m_Subscribed and changes nothing.
    Subscribe(get_isActiveAndEnabled());
    Build();
}

void PathColliderChain::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    Subscribe(true);
}

void PathColliderChain::OnDisable()
{
    Subscribe(false);
    Ostrevan::ExtendedBehaviour::OnDisable();
}

void PathColliderChain::Subscribe(bool subscribe)
{
    // OnEnable and InitializeSteps can both ask to subscribe; the flag sees to it that Build is
    // added once and runs once per change.
    if (!pathShape || subscribe == m_Subscribed)
        return;
    if (!m_OnChanged)
        m_OnChanged = System::Action<>::Bind<&PathColliderChain::Build>(this);
    if (subscribe)
        pathShape->add_Changed(m_OnChanged);
    else
        pathShape->remove_Changed(m_OnChanged);
    m_Subscribed = subscribe;
}

void PathColliderChain::Build()
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    // Each child has to be gone at once: a deferred destroy would leave the count above zero and
    // the loop would not end.
    while (transform->get_childCount() > 0)
        QuarnEngine::Object::DestroyImmediate(transform->GetChild(0)->get_gameObject());
    if (pathShape)
    {
        // The colliders initialise when the batch ends, with their sizes set.
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
        const int32_t layer = get_gameObject()->get_layer();
        for (int32_t i = 0; i + 1 < pathShape->points->Count(); ++i)
        {
            const Vector2 a = (*pathShape->points)[i]->position;
            const Vector2 b = (*pathShape->points)[i + 1]->position;
            Ref<QuarnEngine::GameObject> segment = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kSegmentName));
            segment->get_transform()->SetParent(transform, false);
            Ref<FarseerBoxCollider> box = segment->AddComponent<FarseerBoxCollider>();
            // For points (0, 0) and (6, 8) the box sits at (3, 4) with its x axis along (0.6,
            // 0.8). With the default fields its size is 10.5 by 2, the length of 10 plus
            // extraLength.
            const Vector2 middle = (a + b) * 0.5f;
            segment->get_transform()->set_localPosition(Vector3{middle.x, middle.y, 0.0f});
            const Vector2 along = (b - a).get_normalized();
            segment->get_transform()->set_right(Vector3{along.x, along.y, 0.0f});
            box->size = Vector2{(b - a).get_magnitude() + extraLength, thickness};
            segment->set_layer(layer);
            // A fixture made later takes its filter from the layer itself.
            if (box->get_hasFixture())
                box->ApplyLayerFilter();
        }
    }
    // The batch scope has closed by now, so the new colliders are initialised before the owner
    // refreshes its physics.
    if (owner)
        owner->RefreshPhysics();
}

bool PathEndArrow::OutwardDirection(const Ref<System::Collections::Generic::List<ShapePoint>>& points, int32_t index,
                                    Vector2& direction)
{
    const int32_t count = points ? points->Count() : 0;
    if (index < 0 || count < 2 || (index != 0 && index != count - 1))
        return false;
    // step leads from the end into the path: 1 from the first point, -1 from the last. For (0, 0),
    // (10, 0), (10, 10), index 0 gives (-1, 0) and index 2 gives (0, 1).
    const int32_t step = index == 0 ? 1 : -1;
    const Vector2 end = (*points)[index]->position;
    direction = (end - (*points)[index + step]->position).get_normalized();
    const int32_t further = index + 2 * step;
    // A zero direction means the neighbour lies on the end. For (5, 5), (5, 5), (5, 0), index 0
    // then measures from the third point and gives (0, 1). With only two coinciding points there
    // is none further in, and the direction stays zero.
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
    // An OnEnable that ran earlier found path null and did nothing, so an active arrow subscribes
    // and takes its position here; an inactive one leaves both to OnEnable.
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
    // Changes made while the arrow was disabled were not received, so its position is worked out
    // again.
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
    // A handle whose point has left the path gets -1 from IndexOf, which OutwardDirection rejects
    // just as it does an inner point, so the arrow hides.
    if (!OutwardDirection(path->points, path->points->IndexOf(pointHandle->point), direction))
    {
        SetVisible(false);
        return;
    }
    // The offset is set, not added, so repeated updates do not pile up: direction (0, -1) with the
    // default distance gives (0, -32).
    const Vector2 offset = direction * static_cast<float>(distance);
    get_transform()->set_localPosition(Vector3{offset.x, offset.y, 0.0f});
    SetVisible(true);
}

Ref<System::Object> ExtendPathButton::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ExtendPathButton::InitializeSteps()
{
    co_yield TargetedButton<IEditorSelectionSource>::OnInitialize();
    path = target ? EditorPointDragTool::ShapeOf(target->get_SelectedObject()) : Ref<PolylineShape>();
}

void ExtendPathButton::OnClick()
{
    const int32_t index = path && pointHandle ? path->points->IndexOf(pointHandle->point) : -1;
    if (index < 0 || path->points->Count() < 2)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("The path point to extend from is not in the path"),
                                     Ref<QuarnEngine::Object>(this));
        return;
    }
    const Vector2 end = (*path->points)[index]->position;
    const Vector2 inner = (*path->points)[index == 0 ? 1 : index - 1]->position;
    // From inner (0, 0) to end (3, 4) the unit direction is (0.6, 0.8), and the default distance
    // of 5 gives (6, 8) before rounding.
    const Vector2 beyond = end + (end - inner).get_normalized() * extendDistance;
    const Vector3 rounded = EditorPointDragTool::RoundToUnit(Vector3{beyond.x, beyond.y, 0.0f});
    Ref<ShapePoint> point = ScriptRuntime::New<ShapePoint>(Ref<QuarnEngine::Component>(path), Vector2{rounded.x, rounded.y});
    if (index == 0)
        path->points->Insert(0, point);
    else
        path->points->Add(point);
    Ref<LevelEditorObject> owner = target ? target->get_SelectedObject() : Ref<LevelEditorObject>();
    // The point has to be in the list before the shape is rebuilt; the owner is notified after
    // that.
    EditorPointDragTool::RebuildShape(owner);
    if (owner)
        owner->NotifyChanged();
}
} // namespace Brenvik
