#pragma once
// EditorObjectRaycaster: lets the UI event system deliver pointer events to level editor objects. For a pointer
// position it lists the physics colliders under the pointer (a circle of radius 0.001 around its world point), keeps
// those whose collision categories hold every bit of the configured layer, maps each to the level editor object in its
// parents and reports them, the selection's focused object first (distance 0; the others at their distance from the
// event camera). Nothing is reported while the gate is closed, outside the editing and building states (8, 9), outside
// the editor's object and validated modes (1, 3) or while an object is being placed. In the building state only portals
// are hit; outside mode 3 the editor's terrain layer picks the objects inside (layer 1) or outside (layer 0) the named
// container. The scene's EditorRaycastGate switches the hits on and off. Main thread.
#include "ScriptAPI/UI/EventSystems/Raycasters.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorInteractionState;
class EditorRaycastGate;
class FarseerCollider;
class FarseerWorld;
class EditorScreenMapper;
class LevelEditor;
class StateBroadcaster;
namespace Session
{
class SelectionManager;
}

class EditorObjectRaycaster final : public QuarnEngine::UI::BaseRaycaster
{
    SCRIPT_CLASS(EditorObjectRaycaster, QuarnEngine::UI::BaseRaycaster)

public:
    SCRIPT_HIDDEN static constexpr const char* kLayerName = "EditorObjects";
    SCRIPT_HIDDEN static constexpr const char* kContainerName = "Terrain Objects";
    static constexpr float kQueryRadius = 0.001f;

    void Ctor();
    void Start() override;
    void Raycast(Ref<QuarnEngine::UI::PointerEventData> eventData, Ref<QuarnEngine::UI::RaycastResults> resultAppendList) override;
    Ref<QuarnEngine::Camera> get_eventCamera() override { return eventCamera; }
    int32_t get_sortOrderPriority() override { return sortingLayerValue; }

    int32_t categoryMask = 0;
    Ref<QuarnEngine::Camera> eventCamera;
    Ref<FarseerWorld> physicsQuery;
    Ref<System::Collections::Generic::List<FarseerCollider>> hits;
    Ref<EditorScreenMapper> screenToWorld;
    Ref<LevelEditor> levelEditor;
    Ref<EditorInteractionState> editorState;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<Session::SelectionManager> selection;
    Ref<EditorRaycastGate> raycastGate;
    int32_t sortingLayerValue = 0;

private:
    SCRIPT_HIDDEN bool ReportsHits();
};
} // namespace Brenvik
