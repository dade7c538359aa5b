#pragma once
// ObjectPlacementTool: puts new level objects into the level. Works in the editing (8) and building (9)
// states in the editor's object mode; in the building state the objects are marked as the player's, and
// each finished group is one undo step. One a scene; main thread.
#include "Game/EditorModes/EditorToolMode.h"
#include "Game/LevelEditor/EditorInputBehaviour.h"
#include "Game/LevelEditor/EditorPointerInput.h"
#include "Game/EditorModes/EditorToolMode.h"
#include "Game/Menus/PlacedObjects/IPlacedObjectLoader.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
class ObjectStateListMessage;
}

namespace Brenvik
{
class EditorObjectFactory;
class EditorObjectKind;
class EditorScreenMapper;
class LevelEditorObject;
class ObjectMoveTool;
class PlacementSnapper;
class PortalPairRegistry;
class UiHitTester;
namespace Session
{
class SelectionManager;
}

class ObjectPlacementTool final : public EditorInputBehaviour, public IPlacedObjectLoader
{
    SCRIPT_CLASS(ObjectPlacementTool, EditorInputBehaviour)

public:
    static constexpr int32_t kLeftControlKey = 306;

    void Ctor();
    bool IsSingletonObject() override { return true; }
    bool IsActive();
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void Update();
    void OnGesture(Ref<System::Object> sender, int32_t code, bool flag);
    void OnTap(int32_t button);
    void OnPointerMoved(float x, float y);
    // A placement of a kind (a palette entry starts it) makes the object of the kind's first variant under
    // the pointer, drags it with the move tool and drops it at the input's drop gesture (8); a cancel
    // gesture (9), a secondary tap with nothing held or the tool's cancel removes everything the placement
    // group made. A portal is placed as a pair: the second placement starts at the drop of the first, with
    // the same pair index. With touch input the object is made at the first pointer move off the user
    // interface.
    void BeginPlacement(Ref<EditorObjectKind> kind, bool hasPairIndex, int32_t pairIndex, float x, float y);
    void CreateAndGrab(float x, float y);
    void Drag(float x, float y);
    // The drop; with left Control held another placement of the kind starts while its limit allows. The
    // level editor's secondary action drops the held object too.
    void Release();
    void CancelInteraction() override;
    void RecordPlacementUndo();
    // Makes a saved set of the player's objects anew (a record of a kind the editor does not know, or whose
    // prefab the factory lacks, is left out with an error).
    void LoadObjects(Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> records);
    // IPlacedObjectLoader: LoadObjects.
    void ImportPlaced(Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> records) override { LoadObjects(records); }

    // Follows every begin, drop and cancel, whatever their outcome.
    SCRIPT_EVENT(placementChanged, System::Action<>)
    Ref<EditorScreenMapper> screenToWorld;
    Ref<EditorPointerInput> inputController;
    Ref<EditorObjectFactory> factory;
    Ref<PortalPairRegistry> pairRegistry;
    Ref<ObjectMoveTool> moveTool;
    Ref<Session::SelectionManager> selection;
    Ref<UiHitTester> uiHitTest;
    Ref<PlacementSnapper> snapper;
    Ref<LevelEditorObject> heldObject;
    Ref<EditorObjectKind> kindToPlace;
    bool hasPairIndex = false;
    int32_t pairIndex = 0;
    bool createPending = false;
    int32_t beginFrame = -1;
    Ref<System::Collections::Generic::List<LevelEditorObject>> placedObjects;
    int32_t remainingToPlace = 0;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeTool();
    SCRIPT_HIDDEN bool GateOpen();
    SCRIPT_HIDDEN bool InBuildingState();
    SCRIPT_HIDDEN bool UsesTouch();
    SCRIPT_HIDDEN void SetIdle();
    SCRIPT_HIDDEN void RaiseChanged();
    SCRIPT_HIDDEN void GivePairIndex(const Ref<LevelEditorObject>& object, int32_t index);
    SCRIPT_HIDDEN void Subscribe(bool subscribe);

    Ref<EditorGestureHandler> m_OnGesture;
    Ref<System::Action<int32_t>> m_OnTap;
    Ref<EditorPointHandler> m_OnPointerMoved;
    Ref<System::Action<>> m_OnSecondaryAction;
};
} // namespace Brenvik
