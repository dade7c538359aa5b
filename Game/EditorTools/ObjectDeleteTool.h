#pragma once
// ObjectDeleteTool: removes the selected level editor object: with the Delete key while the editor is
// idle (editing and building states), with the input's delete command in the building state (once the
// editor has settled idle), or when an editor button asks. Only in the editor's object mode (1) and only
// for kinds whose action is allowed. A portal goes with its partner; a holder first lets go of what it
// holds; an entry of a list (kind 98) is handed to the list in its parents, which removes it. In the building state (9) each removal is one undo step that makes the objects anew with their
// ids, places and pair indexes. One a scene; main thread.
#include "Game/EditorModes/EditorToolMode.h"
#include "Game/Menus/PlacedObjects/IUndoRecorder.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorInteractionState;
class EditorObjectFactory;
class EditorObjectRegistry;
class EditorPointerInput;
class LevelEditor;
class LevelEditorObject;
class PortalPairRegistry;
class StateBroadcaster;
class UndoHistory;
namespace Session
{
class SelectionManager;
}

class ObjectDeleteTool final : public Ostrevan::ExtendedBehaviour, public IUndoRecorder
{
    SCRIPT_CLASS(ObjectDeleteTool, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kDeleteKey = 127;

    bool IsSingletonObject() override { return true; }
    bool IsActive();
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void Update();
    void OnGestureValue(int32_t value);
    void Delete(Ref<LevelEditorObject> object);
    // The records of one removal: where it was attached (transform and holder), then the deletion.
    void RecordDeletion(Ref<LevelEditorObject> object);
    // IUndoRecorder: RecordDeletion of the object's editor object.
    void RecordRemoval(Ref<QuarnEngine::Component> object) override;

    Ref<EditorObjectFactory> factory;
    Ref<Session::SelectionManager> selection;
    Ref<EditorPointerInput> inputController;
    Ref<EditorInteractionState> editorState;
    Ref<LevelEditor> levelEditor;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<PortalPairRegistry> pairRegistry;
    Ref<UndoHistory> undoHistory;
    Ref<EditorObjectRegistry> registry;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN bool InBuildingState();
    SCRIPT_HIDDEN Ref<LevelEditorObject> SelectedObject();

    Ref<System::Action<int32_t>> m_OnGestureValue;
};
} // namespace Brenvik
