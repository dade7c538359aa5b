#pragma once
// ObjectMoveTool: moves an editor object with the pointer, through one of its snap anchors. Outside a
// level editor scene (an object's own test scene) a move needs no level state. One a level; main thread.
#include "Game/EditorModes/EditorToolMode.h"
#include "Game/LevelEditor/EditorInputBehaviour.h"
#include "Game/LevelState/LevelState.h"
#include "Libraries/Plugins/ShapeBuilder.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"


namespace Brenvik
{
class EditorPointerInput;
class EditorScreenMapper;
class ElementHolder;
class LevelEditorObject;
class PlacementSnapper;
class SnapAnchor;
class TerrainGrid;
namespace Session
{
class SelectionManager;
}

class ObjectMoveTool final : public EditorInputBehaviour
{
    SCRIPT_CLASS(ObjectMoveTool, EditorInputBehaviour)

public:
    // How far snapping must pull the result from the pointer's target for the anchor's changed.
    static constexpr float kSnapPullDistance = 0.01f;
    // The level area's margin left and right of the painted terrain in the building state.
    static constexpr float kTerrainSideMargin = 6.0f;

    bool IsSingletonObject() override { return true; }
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    // kStopped or kAltBuilding.
    bool get_IsActive();
    Ref<LevelEditorObject> get_CurrentObject() { return currentObject; }
    // Notifies the change listeners when the object really changes.
    void set_CurrentObject(Ref<LevelEditorObject> value);
    // A move begins at the press (the editor's mode 4, not idle): a mouse keeps the grab (the pointer's
    // offset from the anchor point, in the pivot's space), a touch puts the anchor point under the finger.
    void BeginMove(Ref<LevelEditorObject> object, Ref<SnapAnchor> anchor, QuarnEngine::Vector2 pressPosition);
    // Maps the pointer to the world, snaps onto the nearest terrain edge or a free holder's top edge when
    // the anchor asks (turned to the edge, kept upright and facing its side when asked), keeps the object
    // and its parts inside the level area (the painted terrain with a 6-unit margin left and right in the
    // building state, kAltBuilding), rounds to the anchor's step unless a holder took it, then refreshes the object's
    // shape and physics.
    void Move(QuarnEngine::Vector2 pointerPosition, Ref<SnapAnchor> anchor);
    // In kAltBuilding writes one undo group (the transform, and a holder change).
    void EndMove();
    // Puts the object back where the move began and writes nothing.
    void CancelInteraction() override;
    bool get_IsMoving() { return static_cast<bool>(currentObject); }
    // x and y into the editable area (in kAltBuilding the painted terrain's); z kept.
    QuarnEngine::Vector3 ClampToBounds(QuarnEngine::Vector3 point);
    // x and y into the fixed level area; z kept.
    SCRIPT_HIDDEN static QuarnEngine::Vector3 ClampToLevelArea(QuarnEngine::Vector3 point);

    // The editor pointer's events: a cancel gesture or a secondary tap aborts a move; in state 9 a press
    // moves the selected object, drags step it and the release ends the move.
    void OnGesture(Ref<System::Object> sender, int32_t code, bool overInterface);
    void OnTap(int32_t button);
    void OnPressed(int32_t button, float x, float y);
    void OnDragged(float x, float y);
    void OnReleased(float x, float y);

    SCRIPT_EVENT(moveStarted, System::Action<QuarnEngine::Vector3>)
    // After every step that moved the object (the anchor's changed is raised when snapping pulled the
    // result more than kSnapPullDistance from the pointer's target).
    SCRIPT_EVENT(changed, System::Action<>)
    Ref<EditorScreenMapper> screenToWorld;
    Ref<EditorPointerInput> inputController;
    Ref<PlacementSnapper> snapper;
    Ref<Session::SelectionManager> selection;
    QuarnEngine::Vector2 grabOffset{};
    // The pivot's up axis at the start, rounded to whole numbers.
    QuarnEngine::Vector2 facing{};
    QuarnEngine::Vector2 startScreenPosition{};
    Ref<OstrevanPlugins::ShapeBuilder> shapeBuilder;
    Ref<ElementHolder> ownHolder;
    Ref<SnapAnchor> activeAnchor;
    Ref<LevelEditorObject> currentObject;
    QuarnEngine::Vector3 startLocalPosition{};
    QuarnEngine::Quaternion startLocalRotation{};
    Ref<System::Object> startHolder;
    Ref<TerrainGrid> terrainGrid;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeTool();
    SCRIPT_HIDDEN void Subscribe(bool subscribe);
    // kStopped or kAltBuilding with the level editor in its first mode; open in a scene without a level editor.
    SCRIPT_HIDDEN bool GateOpen();
    SCRIPT_HIDDEN LevelState State();
    SCRIPT_HIDDEN QuarnEngine::Vector3 WorldPoint(QuarnEngine::Vector2 screenPoint);
    SCRIPT_HIDDEN static Ref<QuarnEngine::Transform> PivotOf(const Ref<LevelEditorObject>& object,
                                                             const Ref<SnapAnchor>& anchor);
    // The pointer's world point less the grab, turned by the pivot.
    SCRIPT_HIDDEN QuarnEngine::Vector3 GrabDirection(const Ref<QuarnEngine::Transform>& pivot);
    SCRIPT_HIDDEN void TurnToEdge(const Ref<QuarnEngine::Transform>& pivot, const Ref<SnapAnchor>& anchor, float angle,
                                  QuarnEngine::Vector2 edgeDirection);
    // The target shifted so that every point of the object stays inside the area.
    SCRIPT_HIDDEN QuarnEngine::Vector3 KeepInside(const Ref<SnapAnchor>& anchor, const Ref<QuarnEngine::Transform>& pivot,
                                                  QuarnEngine::Vector3 target);
    SCRIPT_HIDDEN void RefreshObject();
    SCRIPT_HIDDEN void WriteUndo(const Ref<LevelEditorObject>& object);
    SCRIPT_HIDDEN void Finish();

    Ref<System::Action<Ref<System::Object>, int32_t, bool>> m_OnGesture;
    Ref<System::Action<int32_t>> m_OnTap;
    Ref<System::Action<int32_t, float, float>> m_OnPressed;
    Ref<System::Action<float, float>> m_OnDragged;
    Ref<System::Action<float, float>> m_OnReleased;
};
} // namespace Brenvik
