#pragma once
// The connection tool's controls for the object a context menu or the selection names: the menu's connect
// button (which keeps the first element it found), visibility by the source's readiness and by a switch
// target's on-list, the follower that keeps a canvas element over the selected element while the level is
// edited (and shows the element as the source of a connection while one runs), and the adapters that turn
// an editor object or an element into the element or switch target the controls read, or pass one on
// unchanged. Main thread.
#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/SwitchTargetHighlight.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/Core/RectTransform.h"

namespace Brenvik
{
class ConnectionTool;
class EditorInteractionState;
class GameCamera;
class StateBroadcaster;

using SwitchTargetSource = Ostrevan::ValueNode<SwitchTargetHighlight>;

class MenuConnectButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(MenuConnectButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    // While no element is kept and the menu's source is ready: the highlight element on the menu's object
    // or its active descendants.
    void OnRefresh() override;
    // Starts a connection from the kept element and closes the context menu.
    void OnClick() override;

    Ref<IEditorSelectionSource> menuTargetSource;
    Ref<ConnectionTool> connectionTool;
    Ref<EditorInteractionState> editorState;
    Ref<IHighlightElement> element;
};

// Shown while its source is ready.
class ReadyVisibility final : public TypedUiVisibilityController<IHighlightElementSource>
{
    SCRIPT_CLASS(ReadyVisibility, TypedUiVisibilityController<IHighlightElementSource>)

public:
    void OnRefresh() override;
};

// Shown while the switch target its source yields listens to the on-list.
class ListensToOnVisibility final : public TypedUiVisibilityController<SwitchTargetSource>
{
    SCRIPT_CLASS(ListensToOnVisibility, TypedUiVisibilityController<SwitchTargetSource>)

public:
    void OnRefresh() override;
};

class SelectionFollower final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SelectionFollower, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // While the level is edited (state 8).
    void Update();
    // Over the selected element: its world point seen by the game camera, put back into the world by the
    // canvas's camera, in the parent's plane (z 0).
    void Follow();
    void OnConnectStarted(Ref<IHighlightElement> source);
    void OnConnectEnded();
    void OnDestroy();

    Ref<QuarnEngine::RectTransform> rectTransform;
    Ref<QuarnEngine::Canvas> canvas;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<GameCamera> cameraController;
    Ref<ConnectionTool> connectionTool;
    Ref<IHighlightElementSource> selectionSource;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN Ref<System::Action<Ref<IHighlightElement>>> m_OnStarted;
    SCRIPT_HIDDEN Ref<System::Action<>> m_OnEnded;
};

using ObjectElementNode = Ostrevan::OneSourceValueNode<LevelEditorObject, IHighlightElement>;

// The highlight element component on the source's object.
class ComponentAdapter final : public ObjectElementNode
{
    SCRIPT_CLASS(ComponentAdapter, ObjectElementNode)

public:
    Ref<IHighlightElement> Transform(Ref<LevelEditorObject> object) override;
};

using ElementTargetNode = Ostrevan::OneSourceValueNode<IHighlightElement, SwitchTargetHighlight>;

// The element when it is a switch target, else none.
class SwitchTargetAdapter final : public ElementTargetNode
{
    SCRIPT_CLASS(SwitchTargetAdapter, ElementTargetNode)

public:
    Ref<SwitchTargetHighlight> Transform(Ref<IHighlightElement> element) override;
};

using ElementPassThroughNode = Ostrevan::OneSourceValueNode<IHighlightElement, IHighlightElement>;

// Its source's element unchanged: a typed controller reads an element published on another object.
class ElementPassThroughAdapter final : public ElementPassThroughNode
{
    SCRIPT_CLASS(ElementPassThroughAdapter, ElementPassThroughNode)

public:
    Ref<IHighlightElement> Transform(Ref<IHighlightElement> element) override { return element; }
};

using TargetPassThroughNode = Ostrevan::OneSourceValueNode<SwitchTargetHighlight, SwitchTargetHighlight>;

// Its source's switch target unchanged.
class SwitchTargetPassThroughAdapter final : public TargetPassThroughNode
{
    SCRIPT_CLASS(SwitchTargetPassThroughAdapter, TargetPassThroughNode)

public:
    Ref<SwitchTargetHighlight> Transform(Ref<SwitchTargetHighlight> target) override { return target; }
};

using ObjectTargetNode = Ostrevan::OneSourceValueNode<LevelEditorObject, SwitchTargetHighlight>;

// The first switch target on the object or below it (inactive ones too, in hierarchy order) whose on-list
// flag is matchListensToOn; none for no object or no match.
class SwitchTargetFinder final : public ObjectTargetNode
{
    SCRIPT_CLASS(SwitchTargetFinder, ObjectTargetNode)

public:
    Ref<SwitchTargetHighlight> Transform(Ref<LevelEditorObject> object) override;
    // Recomputes, then tells the listeners even when the result stayed (the hierarchy below may have
    // changed).
    void Update() override;

    bool matchListensToOn = true;
};
} // namespace Brenvik
