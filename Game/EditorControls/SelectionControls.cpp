/*
 * Connects the editor's selection to the controls that act on it or are drawn beside it. The
 * adapters turn the selected object into the highlight element or switch target that the
 * visibility controllers and the follower read. The menu button hands such an element to the
 * connection tool, and that tool's start and end events come back to the follower, which updates
 * the selected element's state. The follower also keeps its own rectangle over that element while
 * the level is stopped.
 */
#include "Game/EditorControls/SelectionControls.h"

#include "Game/Camera/GameCamera.h"
#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/Highlights/HighlightElement.h"
#include "Game/Highlights/SwitchTargetHighlight.h"
#include "Game/Input/EditorInputGate.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Camera.h"

namespace Brenvik
{
using Ostrevan::DependencyReadiness;

Ref<System::Object> MenuConnectButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of4(ButtonClickHandler::OnInitialize(),
                                     ResolveComponent<IEditorSelectionSource>(this, menuTargetSource),
                                     ResolveComponent<ConnectionTool>(this, connectionTool),
                                     ResolveComponent<EditorInteractionState>(this, editorState));
}

void MenuConnectButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    // The element is looked up until one is found and then kept, so later refreshes do not replace
    // it. An object with no active HighlightElement leaves it null, and the next refresh tries
    // again.
    if (element || !DependencyReadiness::IsDependencyReady(this, menuTargetSource.GetObject()))
        return;
    if (Ref<LevelEditorObject> object = menuTargetSource->get_SelectedObject())
        element = object->GetComponentInChildren<HighlightElement>(false);
}

void MenuConnectButton::OnClick()
{
    // The element may still be null here and is passed on as it is.
    if (connectionTool)
        connectionTool->BeginConnect(element);
    if (editorState)
        editorState->CloseContextMenu();
}

void ReadyVisibility::OnRefresh()
{
    TypedUiVisibilityController<IHighlightElementSource>::OnRefresh();
    SetVisible(DependencyReadiness::IsDependencyReady(this, target.GetObject()));
}

void ListensToOnVisibility::OnRefresh()
{
    TypedUiVisibilityController<SwitchTargetSource>::OnRefresh();
    Ref<SwitchTargetHighlight> element = target ? target->get_Value() : Ref<SwitchTargetHighlight>();
    // No source, no element, or an element whose listensToOn is false: each of these hides the
    // control.
    SetVisible(element && element->listensToOn);
}

Ref<System::Object> SelectionFollower::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> SelectionFollower::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of5(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<StateBroadcaster>(this, stateBroadcaster),
                                       ResolveComponent<GameCamera>(this, cameraController),
                                       ResolveComponent<IHighlightElementSource>(this, selectionSource),
                                       ResolveComponent<ConnectionTool>(this, connectionTool));
    rectTransform = GetComponent<QuarnEngine::RectTransform>();
    canvas = GetComponentInParent<QuarnEngine::Canvas>();
    // Without the tool the handlers stay unbound, which OnDestroy recognises by the null
    // m_OnStarted.
    if (!connectionTool)
        co_return;
    m_OnStarted = ConnectionSourceHandler::Bind<&SelectionFollower::OnConnectStarted>(this);
    m_OnEnded = System::Action<>::Bind<&SelectionFollower::OnConnectEnded>(this);
    // These subscriptions last until OnDestroy, not just while the component is enabled.
    connectionTool->add_ConnectStarted(m_OnStarted);
    connectionTool->add_ConnectEnded(m_OnEnded);
}

void SelectionFollower::Update()
{
    // In other level states the rectangle keeps its last position.
    if (stateBroadcaster && stateBroadcaster->get_State() == LevelState::kStopped)
        Follow();
}

void SelectionFollower::Follow()
{
    Ref<IHighlightElement> element = selectionSource ? selectionSource->get_Element() : Ref<IHighlightElement>();
    Ref<QuarnEngine::Transform> target = element ? element->get_Transform() : Ref<QuarnEngine::Transform>();
    Ref<QuarnEngine::Camera> gameCamera =
        cameraController ? cameraController->targetCamera : Ref<QuarnEngine::Camera>();
    Ref<QuarnEngine::Camera> canvasCamera = canvas ? canvas->get_worldCamera() : Ref<QuarnEngine::Camera>();
    if (!target || !gameCamera || !canvasCamera || !rectTransform)
        return;
    // The point passes through two cameras: the game camera turns the world position into pixels,
    // and the canvas camera turns those pixels into a world point of its own. The z of the screen
    // point is the depth before the game camera and serves as the depth for the second step.
    const QuarnEngine::Vector3 screen = gameCamera->WorldToScreenPoint(target->get_position());
    const QuarnEngine::Vector3 world = canvasCamera->ScreenToWorldPoint(screen);
    Ref<QuarnEngine::Transform> parent = rectTransform->get_parent();
    // A local position is relative to the parent: under an unrotated, unscaled parent at (10, 5),
    // the world point (12, 9) becomes (2, 4). Without a parent the two are the same. The depth is
    // dropped, so the rectangle stays in its parent's plane.
    const QuarnEngine::Vector3 local = parent ? parent->InverseTransformPoint(world) : world;
    rectTransform->set_localPosition(QuarnEngine::Vector3{local.x, local.y, 0.0f});
}

void SelectionFollower::OnConnectStarted(Ref<IHighlightElement> source)
{
    if (Ref<IHighlightElement> element = selectionSource ? selectionSource->get_Element() : Ref<IHighlightElement>())
        element->UpdateState(source);
}

void SelectionFollower::OnConnectEnded()
{
    // The element is looked up afresh, so the state is cleared on the one selected when the
    // connection ends.
    if (Ref<IHighlightElement> element = selectionSource ? selectionSource->get_Element() : Ref<IHighlightElement>())
        element->set_State(HighlightStates::kNone);
}

void SelectionFollower::OnDestroy()
{
    // Both handlers are added together, so m_OnStarted stands for the pair. They are bound to this
    // object and must be gone from the tool before it is destroyed.
    if (connectionTool && m_OnStarted)
    {
        connectionTool->remove_ConnectStarted(m_OnStarted);
        connectionTool->remove_ConnectEnded(m_OnEnded);
    }
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

Ref<IHighlightElement> ComponentAdapter::Transform(Ref<LevelEditorObject> object)
{
    // Looks on the object itself and not on its children, unlike the menu button's search.
    return object ? Ref<IHighlightElement>(object->GetComponent<HighlightElement>()) : Ref<IHighlightElement>();
}

Ref<SwitchTargetHighlight> SwitchTargetAdapter::Transform(Ref<IHighlightElement> element)
{
    // An element of another type gives null, which hides a control that depends on listensToOn.
    return ScriptRuntime::As<SwitchTargetHighlight>(Ref<System::Object>(element.GetObject()));
}

Ref<SwitchTargetHighlight> SwitchTargetFinder::Transform(Ref<LevelEditorObject> object)
{
    if (!object)
        return nullptr;
    // Inactive children are searched as well.
    Ref<System::Array<SwitchTargetHighlight>> found =
        object->get_gameObject()->GetComponentsInChildren<SwitchTargetHighlight>(true);
    // The first match wins: if matchListensToOn is true and the flags found are false, true, true,
    // the result is the one at index 1.
    for (int32_t i = 0; i < found->Length(); ++i)
        if (Ref<SwitchTargetHighlight> target = (*found)[i]; target && target->listensToOn == matchListensToOn)
            return target;
    return nullptr;
}

void SwitchTargetFinder::Update()
{
    ObjectTargetNode::Update();
    // Notifies on each update, changed or not, because a switched listensToOn or a new child can
    // alter the result while the selected object stays the same.
    NotifyChanged();
}
} // namespace Brenvik
