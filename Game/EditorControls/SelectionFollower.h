#pragma once
// The follower that keeps a canvas element over the selected element while the level is edited, and
// shows the element as the source of a connection while one runs. Main thread.
#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/IHighlightElementSource.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UIModule/Canvas.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ConnectionTool;
class GameCamera;
class StateBroadcaster;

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
} // namespace Brenvik
