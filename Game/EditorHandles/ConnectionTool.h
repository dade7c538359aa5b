#pragma once
// ConnectionTool: connects level objects in the level editor. A connection starts from a highlight
// element (the source) and completes at another (the target); the kinds decide what it means: two
// portals are relinked as partners (their former partners pair up), and a switch-driven object listens
// to a switch's channel (on the list its element listens on, or on both lists for a switch with
// bothLists, leaving the channels it listened to before). A target of the wrong kind for the source
// leaves the connection open; the cancel command, the cancel gesture (9) and a secondary tap (button 1)
// end it. It acts only while the level is edited (kStopped) in the editor's object mode; while connecting,
// the interaction mode is 3 and the pointer is followed every frame. One a scene; main thread.
#include "Game/EditorModes/EditorToolMode.h"
#include "Game/Highlights/HighlightElementHolder.h"
#include "Game/Highlights/IHighlightElement.h"
#include "Game/LevelEditor/EditorInputBehaviour.h"
#include "Game/LevelEditor/EditorPointerInput.h"

#include <cstdint>

namespace Brenvik
{
class HighlightRegistry;
class LevelContainer;
class PairHighlight;
class PortalPairRegistry;
class SwitchHighlight;
class SwitchRegistry;
class SwitchTargetHighlight;

using ConnectionSourceHandler = System::Action<ScriptRuntime::Ref<IHighlightElement>>;
using ConnectionPointerHandler = System::Action<QuarnEngine::Vector2>;

class ConnectionTool final : public EditorInputBehaviour
{
    SCRIPT_CLASS(ConnectionTool, EditorInputBehaviour)

public:
    // The name of the game object whose highlight element holder keeps the source.
    SCRIPT_HIDDEN static constexpr const char* kSourceHolderName = "Connection Source";

    void Ctor();
    bool IsSingletonObject() override { return true; }
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    // A change of the level container: the elements under its new content root.
    void OnRefresh() override;
    void Update() { TrackPointer(); }

    void BeginConnect(Ref<IHighlightElement> source);
    void CompleteConnect(Ref<IHighlightElement> target);
    // Takes a switch-driven object off its switch.
    void Disconnect(Ref<IHighlightElement> element);
    void EndConnect();
    void CancelInteraction() override;
    // The elements that can start a connection; a new empty list while one is open.
    Ref<System::Collections::Generic::List<IHighlightElement>> GetTargets();
    QuarnEngine::Vector2 get_PointerPosition() { return pointerPosition; }
    void set_PointerPosition(QuarnEngine::Vector2 value) { pointerPosition = value; }
    // More than three elements of the element's run-time class are registered.
    bool HasMoreThanThree(Ref<IHighlightElement> element);
    // At least one portal element is registered.
    bool HasAnyOfKind();
    void OnGestureEvent(Ref<System::Object> sender, int32_t kind, bool flag);
    void OnTapEvent(int32_t button);
    void TrackPointer();

    SCRIPT_EVENT_ON(ConnectStarted, connectStarted, ConnectionSourceHandler)
    SCRIPT_EVENT_ON(ConnectEnded, connectEnded, System::Action<>)
    SCRIPT_EVENT_ON(PointerMoved, pointerMoved, ConnectionPointerHandler)

    Ref<ConnectionSourceHandler> connectStarted;
    Ref<System::Action<>> connectEnded;
    Ref<ConnectionPointerHandler> pointerMoved;
    Ref<EditorPointerInput> inputController;
    Ref<PortalPairRegistry> pairRegistry;
    Ref<HighlightRegistry> highlightRegistry;
    Ref<SwitchRegistry> switchRegistry;
    Ref<LevelContainer> levelContainer;
    // The elements that can start a connection are those under the content root and their relations,
    // gathered again when the root changes.
    Ref<QuarnEngine::GameObject> contentRoot;
    Ref<System::Collections::Generic::List<IHighlightElement>> targets;
    Ref<HighlightElementHolder> sourceHolder;
    QuarnEngine::Vector2 pointerPosition{};

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeTool();
    // State 8, the object mode, and (with connecting) the interaction mode 3.
    SCRIPT_HIDDEN bool CanAct(bool connecting);
    SCRIPT_HIDDEN bool IsConnecting();
    SCRIPT_HIDDEN Ref<IHighlightElement> Source();
    SCRIPT_HIDDEN void ConnectPortals(const Ref<PairHighlight>& target);
    SCRIPT_HIDDEN void ConnectSwitch(const Ref<SwitchTargetHighlight>& target, const Ref<SwitchHighlight>& switchElement);
    SCRIPT_HIDDEN void Subscribe(bool subscribe);

    Ref<EditorGestureHandler> m_OnGesture;
    Ref<System::Action<int32_t>> m_OnTap;
    Ref<System::Action<>> m_OnCancel;
};
} // namespace Brenvik
