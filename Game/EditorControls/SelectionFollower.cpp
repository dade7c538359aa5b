/*
 * Keeps a canvas element placed over the selected highlight element and passes the start and end
 * of a connection on to that element. Initialisation resolves the collaborators, then subscribes
 * to the connection tool; Update checks the level state and leaves the positioning to Follow.
 * Follow and both connection handlers read the element afresh from selectionSource, so a changed
 * selection needs no notice here. OnDestroy takes the handlers off again.
 */
#include "Game/EditorControls/SelectionFollower.h"

#include "Game/Camera/GameCamera.h"
#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Camera.h"

namespace Brenvik
{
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
    // Without a tool both delegates stay null, which OnDestroy tests; the following itself does
    // not need the tool.
    if (!connectionTool)
        co_return;
    // The delegates are kept in fields so that OnDestroy removes the same ones that are added
    // here.
    m_OnStarted = ConnectionSourceHandler::Bind<&SelectionFollower::OnConnectStarted>(this);
    m_OnEnded = System::Action<>::Bind<&SelectionFollower::OnConnectEnded>(this);
    connectionTool->add_ConnectStarted(m_OnStarted);
    connectionTool->add_ConnectEnded(m_OnEnded);
}

void SelectionFollower::Update()
{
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
    // With nothing selected or a camera missing, the canvas element stays where it was last put.
    if (!target || !gameCamera || !canvasCamera || !rectTransform)
        return;
    // The two cameras may differ in place and projection, so the point goes through screen space:
    // a target the game camera shows at pixel (400, 300) puts the canvas element where the
    // canvas's camera shows pixel (400, 300).
    const QuarnEngine::Vector3 screen = gameCamera->WorldToScreenPoint(target->get_position());
    const QuarnEngine::Vector3 world = canvasCamera->ScreenToWorldPoint(screen);
    Ref<QuarnEngine::Transform> parent = rectTransform->get_parent();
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
    if (Ref<IHighlightElement> element = selectionSource ? selectionSource->get_Element() : Ref<IHighlightElement>())
        element->set_State(HighlightStates::kNone);
}

void SelectionFollower::OnDestroy()
{
    // m_OnStarted stands for both handlers, as the two are bound and subscribed together.
    if (connectionTool && m_OnStarted)
    {
        connectionTool->remove_ConnectStarted(m_OnStarted);
        connectionTool->remove_ConnectEnded(m_OnEnded);
    }
    Ostrevan::ExtendedBehaviour::OnDestroy();
}
} // namespace Brenvik
