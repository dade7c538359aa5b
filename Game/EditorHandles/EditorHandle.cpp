/*
 * Holds what the editing handles share: finding their references, passing pointer events to the
 * selected object and placing themselves over it. InitializeHandle waits for the selection source,
 * the selection manager and the tool a subclass asks for, then calls OnResolved. From then on
 * UpdateScreenPosition asks the subclass for a world anchor and moves the handle there.
 */
#include "Game/EditorHandles/EditorHandle.h"

#include "Game/EditorHandles/EditorHandlesDetail.h"
#include "Game/EditorTools/EditorObjectDragTool.h"
#include "Game/EditorTools/ResizeTool.h"
#include "Game/Hazards/LaunchPad.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/PhysicsComponents/Polylines/ShapePoint.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Timelines/RotationMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Mathf;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// Turning (1, 0, 0) by 180 degrees with length 2 gives about (-2, 0). The direction is not
// normalised, so length is the true distance only for a unit vector.
Vector2 EditorHandle::Turned(float degrees, Vector3 direction, float length)
{
    return EditorHandlesDetail::XY(Quaternion::Euler(0.0f, 0.0f, degrees) * direction) * length;
}

Ref<System::Object> EditorHandle::OnInitialize()
{
    return InitializeHandle();
}

Ref<System::Collections::IEnumerator> EditorHandle::InitializeHandle()
{
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(Ostrevan::ExtendedBehaviour::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<IEditorSelectionSource>(this, selectionSource));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<Session::SelectionManager>(this, selection));
    Ostrevan::RoutineSet::AddStep(steps, ResolveTool());
    co_yield Ostrevan::RoutineSet::Complete(steps);
    // Runs after the wait, so overrides can read the resolved fields; they still test them for
    // null.
    OnResolved();
}

Ref<LevelEditorObject> EditorHandle::Owner()
{
    return selectionSource ? selectionSource->get_SelectedObject() : nullptr;
}

bool EditorHandle::IsSourceReady()
{
    return selectionSource && selectionSource->get_IsInitialized();
}

// A null event counts as not left, so callers may read eventData once this is true.
bool EditorHandle::IsLeft(const Ref<PointerEventData>& eventData)
{
    return eventData && eventData->get_button() == PointerEventData::InputButton::Left;
}

void EditorHandle::OnPointerEnter(Ref<PointerEventData> eventData)
{
    if (Ref<LevelEditorObject> owner = Owner())
        owner->PointerEntered(eventData, owner);
}

void EditorHandle::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (Ref<LevelEditorObject> owner = Owner())
        owner->PointerClicked(eventData, owner);
}

void EditorHandle::OnPointerExit(Ref<PointerEventData> eventData)
{
    if (!selection || !eventData)
        return;
    Ref<QuarnEngine::GameObject> under = eventData->get_pointerCurrentRaycast().gameObject;
    Ref<LevelEditorObject> onto = under ? under->GetComponent<LevelEditorObject>() : nullptr;
    // Going from the handle to its own object is not leaving it, so the focus stays as it is.
    if (onto && onto.Get() == Owner().Get())
        return;
    selection->SetFocused(onto);
}

void EditorHandle::UpdateScreenPosition(Ref<QuarnEngine::Camera> worldCamera, Ref<QuarnEngine::Camera> canvasCamera)
{
    Vector3 anchor{};
    // The cameras are tested first: without them TryGetWorldAnchor, whose overrides may update
    // their own state, is not called.
    if (!worldCamera || !canvasCamera || !TryGetWorldAnchor(anchor))
        return;
    const Vector3 screen = worldCamera->WorldToScreenPoint(anchor);
    const Vector3 world = canvasCamera->ScreenToWorldPoint(screen);
    Ref<QuarnEngine::Transform> own = get_transform();
    Ref<QuarnEngine::Transform> parent = own->get_parent();
    // Without a parent, local and world positions are the same.
    const Vector3 local = parent ? parent->InverseTransformPoint(world) : world;
    own->set_localPosition(Vector3{local.x, local.y, 0.0f});
}
} // namespace Brenvik
