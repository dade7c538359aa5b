/*
 * Turns a pointer position into UI raycast results in one pass: a gate check, a circle query in
 * the physics world, then filters by category, kind and container. Start must have run first,
 * since it finds the references that are still unset and builds the category mask. The hit list is
 * shared between calls, so its contents mean something only within one Raycast.
 */
#include "Game/EditorTools/EditorObjectRaycaster.h"

#include "Game/EditorModes/EditorToolMode.h"
#include "Game/EditorTools/EditorRaycastGate.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/EditorScreenMapper.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Selection/SelectionManager.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::RaycastResult;

namespace
{
constexpr int32_t kOutsideLayer = 0;
constexpr int32_t kInsideLayer = 1;
} // namespace

void EditorObjectRaycaster::Ctor()
{
    QuarnEngine::UI::BaseRaycaster::Ctor();
    hits = ScriptRuntime::New<System::Collections::Generic::List<FarseerCollider>>();
}

void EditorObjectRaycaster::Start()
{
    const int32_t layer = QuarnEngine::LayerMask::NameToLayer(System::String::FromUtf8(kLayerName));
    // An unknown layer name gives -1, which must not be used as a shift count, so the mask then
    // stays 0. Layer 9 would give 1 << 9 = 512.
    if (layer >= 0)
        categoryMask = 1 << layer;
    using QuarnEngine::Object;
    // Only empty references are searched for, so one assigned before Start is kept.
    if (!physicsQuery)
        physicsQuery = Object::FindObjectOfType<FarseerWorld>();
    if (!screenToWorld)
        screenToWorld = Object::FindObjectOfType<EditorScreenMapper>();
    if (!levelEditor)
        levelEditor = Object::FindObjectOfType<LevelEditor>();
    if (!stateBroadcaster)
        stateBroadcaster = Object::FindObjectOfType<StateBroadcaster>();
    if (!editorState)
        editorState = Object::FindObjectOfType<EditorInteractionState>();
    if (!selection)
        selection = Object::FindObjectOfType<Session::SelectionManager>();
    if (!raycastGate)
        raycastGate = Object::FindObjectOfType<EditorRaycastGate>();
    if (screenToWorld)
        eventCamera = screenToWorld->GetComponent<QuarnEngine::Camera>();
}

// A missing dependency counts as a closed gate, which lets Raycast use the broadcaster, the editor
// and the physics world unchecked. The mapper, the camera and the selection are not covered, so
// Raycast tests those itself.
bool EditorObjectRaycaster::ReportsHits()
{
    if (!raycastGate || !raycastGate->open || !stateBroadcaster || !levelEditor || !editorState || !physicsQuery)
        return false;
    const LevelState state = stateBroadcaster->get_State();
    const EditorToolMode mode = levelEditor->get_Mode();
    return (state == LevelEditor::kEditingState || state == LevelEditor::kBuildingState) &&
           (mode == EditorToolMode::Objects || mode == EditorToolMode::Validated) &&
           editorState->get_Mode() != EditorMode::Placing;
}

void EditorObjectRaycaster::Raycast(Ref<QuarnEngine::UI::PointerEventData> eventData, Ref<QuarnEngine::UI::RaycastResults> resultAppendList)
{
    if (!eventData || !resultAppendList || !ReportsHits())
        return;
    const Vector2 screen = eventData->get_position();
    const Vector3 world = screenToWorld ? screenToWorld->ScreenToWorld(screen) : Vector3{screen.x, screen.y, 0.0f};
    hits->Clear();
    physicsQuery->OverlapCircle(hits, Vector2{world.x, world.y}, kQueryRadius);
    // Without a camera, distances are measured from the world origin.
    const Vector3 eye = eventCamera ? eventCamera->get_transform()->get_position() : Vector3{};
    const LevelState state = stateBroadcaster->get_State();
    const EditorToolMode mode = levelEditor->get_Mode();
    const int32_t layer = levelEditor->get_TerrainLayer();
    Ref<System::Object> focused = selection ? selection->get_Focused() : nullptr;
    const Ref<System::String> container = System::String::FromUtf8(kContainerName);
    for (int32_t i = 0; i < hits->Count(); ++i)
    {
        Ref<FarseerCollider> collider = (*hits)[i];
        // With a mask of 512, categories 768 pass (768 & 512 = 512) and 256 is skipped (256 & 512
        // = 0). A mask of 0 filters nothing.
        if (!collider || (collider->get_collisionCategories() & categoryMask) != categoryMask)
            continue;
        // The collider may sit on a child of the object. An object with several colliders under
        // the pointer gets one result for each.
        Ref<LevelEditorObject> object = collider->GetComponentInParent<LevelEditorObject>();
        if (!object || (state == LevelEditor::kBuildingState && object->kind != EditorObjectKindId::Portal))
            continue;
        if (mode != EditorToolMode::Validated)
        {
            Ref<QuarnEngine::Transform> parent = object->get_transform()->get_parent();
            // Only the direct parent's name decides; an object without a parent counts as outside.
            const bool inside = parent && System::String::Equals(parent->get_name().Get(), container.Get());
            // A layer other than 0 or 1 filters nothing.
            if ((layer == kOutsideLayer && inside) || (layer == kInsideLayer && !inside))
                continue;
        }
        RaycastResult result{};
        result.gameObject = object->get_gameObject();
        result.raycaster = Ref<QuarnEngine::UI::BaseRaycaster>(this);
        // With nothing focused the comparison is against null and fails for each object, so all
        // hits get their measured distance.
        result.distance = focused.Get() == static_cast<System::Object*>(object.Get())
                              ? 0.0f
                              : Vector3::Distance(eye, collider->get_transform()->get_position());
        // The count is taken before the add and includes results already in the list: with three
        // entries present, this one gets index 3.
        result.index = static_cast<float>(resultAppendList->Count());
        result.worldPosition = world;
        result.worldNormal = Vector3{0.0f, 0.0f, 1.0f};
        result.screenPosition = screen;
        resultAppendList->Add(result);
    }
}
} // namespace Brenvik
