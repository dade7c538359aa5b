#pragma once
// HandleOverlayPanel: the part of a level object's editor UI that owns the object's editing handles. When
// it is enabled with an initialised selection source, when that source reports a change, and after every
// geometry rebuild of the level, it destroys its handles and makes the ones its owner's kind takes (one a
// shape point for kinds 7 and 8, four edges for 15, one or two fixed handles for 12, 13, 22 and 23, one a
// snap anchor of the owner's parts for the others) under container. In the late update, after the cameras
// moved, while the level is in its editing state (8), each handle places itself over its world point with
// the game camera and the canvas's world camera. Main thread.
#include "Game/LevelData/EditorObjectKinds.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class GameCamera;
class IEditorSelectionSource;
class IScreenOverlay;
class StateBroadcaster;

class HandleOverlayPanel final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(HandleOverlayPanel, Ostrevan::ExtendedBehaviour)

public:
    // The kinds whose handles the panel makes, by number for scripts.
    static constexpr int32_t kPathKind = EditorObjectKinds::ToNumber(EditorObjectKindId::Path);
    static constexpr int32_t kRailKind = EditorObjectKinds::ToNumber(EditorObjectKindId::ReversePath);
    static constexpr int32_t kSingleHandleKind = EditorObjectKinds::ToNumber(EditorObjectKindId::StandingC);
    static constexpr int32_t kPairHandleKind = EditorObjectKinds::ToNumber(EditorObjectKindId::Edge);
    static constexpr int32_t kRectangleKind = EditorObjectKinds::ToNumber(EditorObjectKindId::Box);
    static constexpr int32_t kExtraHandleKind = EditorObjectKinds::ToNumber(EditorObjectKindId::ExtraHandle);
    static constexpr int32_t kSecondExtraHandleKind = EditorObjectKinds::ToNumber(EditorObjectKindId::SecondExtraHandle);

    void Ctor();
    // The base, the broadcaster, the game camera and the selection source; then the canvas above.
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void OnRefresh() override;
    void Rebuild();
    void PlaceHandles();
    void LateUpdate() { PlaceHandles(); }
    int32_t get_HandleCount();

    Ref<QuarnEngine::Canvas> canvas;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<GameCamera> cameraController;
    Ref<IEditorSelectionSource> selectionSource;
    Ref<QuarnEngine::GameObject> elementHandlePrefab;
    Ref<QuarnEngine::GameObject> pathPointHandlePrefab;
    Ref<QuarnEngine::GameObject> edgeHandlePrefab;
    Ref<QuarnEngine::GameObject> singleHandlePrefab;
    Ref<QuarnEngine::GameObject> pairFirstHandlePrefab;
    Ref<QuarnEngine::GameObject> pairSecondHandlePrefab;
    Ref<QuarnEngine::GameObject> extraHandlePrefab;
    Ref<QuarnEngine::Transform> container;
    Ref<System::Collections::Generic::List<IScreenOverlay>> handles;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializePanel();
    // A copy of the prefab under container with the name; its overlay is added to handles. Null without
    // a prefab or a container.
    SCRIPT_HIDDEN Ref<QuarnEngine::GameObject> AddHandle(const Ref<QuarnEngine::GameObject>& prefab, const char* name);
    SCRIPT_HIDDEN void OnGeometryRebuilt() { Rebuild(); }

    Ref<System::Action<>> m_OnGeometryRebuilt;
};
} // namespace Brenvik
