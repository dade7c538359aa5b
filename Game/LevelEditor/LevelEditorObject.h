#pragma once
// LevelEditorObject: the component on every object the level editor can select, move, flip and remove.
// It registers with the editor's object registry at initialisation and unregisters when destroyed. After a
// move it pushes its transform into its physics bodies and rebuilds its colliders. Main thread.
#include "Game/LevelData/EditorObjectKinds.h"
#include "Game/LevelData/IEditableObject.h"
#include "Game/LevelEditor/SnapAnchor.h"
#include "Game/LevelState/LevelState.h"
#include "Libraries/Plugins/Highlight/GlowHighlight.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"

#include <cstdint>

namespace QuarnEngine
{
class Component;
}
namespace QuarnEngine::UI
{
class EventSystem;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorInteractionState;
class EditorObjectRegistry;
class FarseerCollider;
class FarseerRigidbody;
class ObjectFlipTool;
class ObjectMoveTool;
class SelectionMode;
class StateBroadcaster;
namespace Session
{
class SelectionManager;
}

class LevelEditorObject final : public Ostrevan::ExtendedBehaviour,
                                public QuarnEngine::UI::IPointerEnterHandler,
                                public QuarnEngine::UI::IPointerExitHandler,
                                public QuarnEngine::UI::IPointerClickHandler,
                                public QuarnEngine::UI::IBeginDragHandler,
                                public QuarnEngine::UI::IDragHandler,
                                public QuarnEngine::UI::IEndDragHandler,
                                public IEditableObject
{
    SCRIPT_CLASS(LevelEditorObject, Ostrevan::ExtendedBehaviour)

public:
    using PointerEventData = QuarnEngine::UI::PointerEventData;

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();
    void OnDestroy();
    // The highlights follow the selection: every one in its hierarchy shows the selection's colour while an
    // object of its hierarchy is selected, the focus colour while one is focused, and nothing otherwise.
    void OnRefresh() override;

    bool IsLocked();
    // The pointer's events become selection and focus changes (in the building state of an editor level,
    // kAltBuilding, hovering selects; elsewhere it focuses), context-menu requests (a right click), flips (a
    // click on the selected object that moved at most the event system's drag threshold) and drags through
    // the move tool (in the editing state, kStopped, only). Clicks count only while the editor's interaction has
    // settled idle; nothing counts while a bridge joint is being moved in a building state.
    void PointerEntered(Ref<PointerEventData> eventData, Ref<LevelEditorObject> target);
    void PointerClicked(Ref<PointerEventData> eventData, Ref<LevelEditorObject> target);
    void OnPointerEnter(Ref<PointerEventData> eventData) override;
    void OnPointerExit(Ref<PointerEventData> eventData) override;
    void OnPointerClick(Ref<PointerEventData> eventData) override;
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;

    // Portals not attached to a holder: the anchor clamped into the level area and rounded to the step.
    void SnapToGrid();
    // The bodies take the transform's pose as their rest pose; the colliders rebuild.
    void RefreshPhysics();
    static void MarkSpawned(Ref<LevelEditorObject> object);
    bool get_ShowsHandleGroup1() { return kind == EditorObjectKindId::Portal; }
    bool get_ShowsHandleGroup2() { return kind == EditorObjectKindId::Portal; }
    Ref<System::Object> get_attachedTo() { return attachedTo; }
    void set_attachedTo(Ref<System::Object> value) { attachedTo = value; }
    bool get_isSpawned() { return isSpawned; }
    void set_isSpawned(bool value) { isSpawned = value; }
    // IEditableObject: the kind, the position (its body's, else its own) and the moves, which the snap
    // anchor announces.
    EditorObjectKindId get_EditorKind() override { return kind; }
    QuarnEngine::Vector3 get_Position() override;
    void AddMovedHandler(Ref<System::Action<>> handler) override;
    void RemoveMovedHandler(Ref<System::Action<>> handler) override;
    // The counter objectId is taken from starts at 0 again.
    SCRIPT_HIDDEN static void ResetObjectIds() { s_NextObjectId = 0; }
    // The counter's next id (a copy made from a prefab carries the prefab's id and takes its own).
    SCRIPT_HIDDEN static int32_t TakeObjectId() { return s_NextObjectId++; }

    EditorObjectKindId kind = EditorObjectKindId::New;
    Ref<EditorObjectRegistry> registry;
    Ref<EditorInteractionState> editorState;
    Ref<ObjectMoveTool> moveTool;
    Ref<Session::SelectionManager> selection;
    Ref<ObjectFlipTool> flipTool;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<QuarnEngine::UI::EventSystem> eventSystem;
    Ref<SelectionMode> lockSource;
    Ref<SnapAnchor> snapAnchor;
    Ref<System::Collections::Generic::List<SnapAnchor>> parts;
    Ref<System::Object> attachedTo;
    Ref<System::Collections::Generic::List<FarseerRigidbody>> physicsBodies;
    Ref<System::Collections::Generic::List<FarseerCollider>> refreshables;
    Ref<System::Collections::Generic::List<OstrevanPlugins::GlowHighlight>> highlighters;
    Ref<System::Collections::Generic::List<LevelEditorObject>> hierarchyObjects;
    bool isSpawned = false;
    // Unique per object, from a counter that starts at 0.
    int32_t objectId = 0;
    Ref<QuarnEngine::Component> body;

private:
    SCRIPT_HIDDEN LevelState State();
    SCRIPT_HIDDEN static bool IsLeftButton(const Ref<PointerEventData>& eventData);
    SCRIPT_HIDDEN bool IsSelected();

    SCRIPT_HIDDEN static inline int32_t s_NextObjectId = 0;
};
} // namespace Brenvik
