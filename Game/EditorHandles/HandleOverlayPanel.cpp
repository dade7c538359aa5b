/*
 * Keeps a list of on-screen handles in step with the selected object. Initialisation gathers the
 * references; after that, a refresh or a geometry event leads to Rebuild, which empties the list
 * and the container and refills both through AddHandle, choosing prefabs by the owner's kind. The
 * late update then walks the same list and passes each entry the two cameras, so an object whose
 * overlay is not in the list is never moved. Handles do not survive a rebuild, so nothing should
 * hold on to one across it.
 */
#include "Game/EditorHandles/HandleOverlayPanel.h"

#include "Game/Camera/GameCamera.h"
#include "Game/EditorHandles/PathPointHandle.h"
#include "Game/EditorHandles/ResizeHandle.h"
#include "Game/EditorHandles/SnapAnchorHandle.h"
#include "Game/EditorTools/IScreenOverlay.h"
#include "Game/Events/GeometryEvents.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/LevelState/LevelState.h"
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <string>

namespace Brenvik
{
using OverlayList = System::Collections::Generic::List<IScreenOverlay>;

namespace HandleOverlayPanelDetail
{
// Indexed by the value of ResizeEdge, so the order must match that enum; Rebuild uses one number
// for both the name and the edge.
constexpr const char* kEdgeNames[] = {"Left", "Right", "Top", "Bottom"};

// Turns a zero-based index into a one-based label: "Point " with index 0 gives "Point 1".
std::string Numbered(const char* prefix, int32_t index)
{
    return std::string(prefix) + std::to_string(index + 1);
}
} // namespace HandleOverlayPanelDetail
using namespace HandleOverlayPanelDetail;

void HandleOverlayPanel::Ctor()
{
    // Made before the base constructor runs and never replaced here, which is why the count, the
    // rebuild and the placing use the list without a null check.
    handles = ScriptRuntime::New<OverlayList>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> HandleOverlayPanel::OnInitialize()
{
    return InitializePanel();
}

Ref<System::Collections::IEnumerator> HandleOverlayPanel::InitializePanel()
{
    // The base's own routine is the first step of the set, and the lookups join it, so the single
    // yield below waits for all of them together.
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(Ostrevan::ExtendedBehaviour::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<StateBroadcaster>(this, stateBroadcaster));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<GameCamera>(this, cameraController));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<IEditorSelectionSource>(this, selectionSource));
    co_yield Ostrevan::RoutineSet::Complete(steps);
    // Looked up only once the steps are done. Until then PlaceHandles passes a null canvas camera
    // and the handles stay where they are.
    canvas = GetComponentInParent<QuarnEngine::Canvas>();
}

void HandleOverlayPanel::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    // Bound once and kept, so that OnDisable removes the same delegate that was added and a later
    // enable reuses it.
    if (!m_OnGeometryRebuilt)
        m_OnGeometryRebuilt = System::Action<>::Bind<&HandleOverlayPanel::OnGeometryRebuilt>(this);
    GeometryEvents::add_GeometryRebuilt(m_OnGeometryRebuilt);
}

void HandleOverlayPanel::OnDisable()
{
    if (m_OnGeometryRebuilt)
        GeometryEvents::remove_GeometryRebuilt(m_OnGeometryRebuilt);
    Ostrevan::ExtendedBehaviour::OnDisable();
}

void HandleOverlayPanel::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // A refresh that comes before the source is ready builds nothing. The geometry event skips
    // this test, so Rebuild checks the source again itself.
    if (Ostrevan::DependencyReadiness::IsDependencyReady(this, Ref<System::Object>(selectionSource)))
        Rebuild();
}

int32_t HandleOverlayPanel::get_HandleCount()
{
    return handles->Count();
}

Ref<QuarnEngine::GameObject> HandleOverlayPanel::AddHandle(const Ref<QuarnEngine::GameObject>& prefab, const char* name)
{
    if (!prefab || !container)
        return nullptr;
    Ref<QuarnEngine::GameObject> made = Ostrevan::ObjectPoolController::Instantiate(prefab, container);
    made->set_name(System::String::FromUtf8(name));
    // Looked up by interface because the prefabs carry different handle classes.
    Ref<IScreenOverlay> overlay = ScriptRuntime::As<IScreenOverlay>(
        Ref<System::Object>(made->GetComponent(ScriptRuntime::TypeOf<IScreenOverlay>()).Get()));
    // An object without an overlay is still returned to the caller, but it is neither counted nor
    // placed.
    if (overlay)
        handles->Add(overlay);
    return made;
}

void HandleOverlayPanel::Rebuild()
{
    // Cleared ahead of every early return, so losing the source or the owner leaves the panel
    // empty instead of showing handles of the previous object. The list goes before the children,
    // so it holds no destroyed handle.
    handles->Clear();
    if (container)
        Ostrevan::PoolExtensions::DestroyChildrenImmediate(container);
    if (!selectionSource || !selectionSource->get_IsInitialized())
        return;
    Ref<LevelEditorObject> owner = selectionSource->get_SelectedObject();
    if (!owner)
        return;
    switch (owner->kind)
    {
    case EditorObjectKindId::Path:
    case EditorObjectKindId::ReversePath:
    {
        Ref<PolylineShape> shape = owner->GetComponent<PolylineShape>();
        if (!shape)
            return;
        // The scope ends the batch on the way out of an exception too.
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
        for (int32_t i = 0; i < shape->points->Count(); ++i)
        {
            Ref<QuarnEngine::GameObject> made = AddHandle(pathPointHandlePrefab, Numbered("Point ", i).c_str());
            if (Ref<PathPointHandle> handle = made ? made->GetComponent<PathPointHandle>() : nullptr)
                handle->point = (*shape->points)[i];
        }
        // Ends the batch on the normal path, after each handle has been given its point.
        batch.Dispose();
        return;
    }
    case EditorObjectKindId::StandingC:
        AddHandle(singleHandlePrefab, "Handle");
        return;
    case EditorObjectKindId::Edge:
        AddHandle(pairFirstHandlePrefab, "First Handle");
        AddHandle(pairSecondHandlePrefab, "Second Handle");
        return;
    case EditorObjectKindId::Box:
        // The number picks both the label and the enum value: 2 gives "Edge Top" and
        // ResizeEdge::Top.
        for (int32_t edge = 0; edge < 4; ++edge)
        {
            Ref<QuarnEngine::GameObject> made = AddHandle(edgeHandlePrefab, (std::string("Edge ") + kEdgeNames[edge]).c_str());
            if (Ref<ResizeHandle> handle = made ? made->GetComponent<ResizeHandle>() : nullptr)
                handle->edge = static_cast<ResizeEdge>(edge);
        }
        return;
    case EditorObjectKindId::ExtraHandle:
    case EditorObjectKindId::SecondExtraHandle:
        AddHandle(extraHandlePrefab, "Extra Handle");
        return;
    default:
        break;
    }
    // Reached only by kinds without a case of their own, since each case above returns. An owner
    // without parts gets no handles.
    if (!owner->parts)
        return;
    for (int32_t i = 0; i < owner->parts->Count(); ++i)
    {
        Ref<QuarnEngine::GameObject> made = AddHandle(elementHandlePrefab, Numbered("Anchor ", i).c_str());
        // The handle at index i takes the part at index i, so three parts give "Anchor 1" to
        // "Anchor 3" in list order.
        if (Ref<SnapAnchorHandle> handle = made ? made->GetComponent<SnapAnchorHandle>() : nullptr)
            handle->anchor = (*owner->parts)[i];
    }
}

void HandleOverlayPanel::PlaceHandles()
{
    // In any other level state the handles keep their last position.
    if (!stateBroadcaster || stateBroadcaster->get_State() != LevelState::kStopped || !selectionSource)
        return;
    // Both cameras are read anew on each call, so a changed camera takes effect at the next
    // placement. A null one is passed on, and the handle decides what to do with it.
    Ref<QuarnEngine::Camera> worldCamera = cameraController ? cameraController->targetCamera : nullptr;
    Ref<QuarnEngine::Camera> canvasCamera = canvas ? canvas->get_worldCamera() : nullptr;
    for (int32_t i = 0; i < handles->Count(); ++i)
        if (Ref<IScreenOverlay> handle = (*handles)[i])
            handle->UpdateScreenPosition(worldCamera, canvasCamera);
}
} // namespace Brenvik
