#pragma once
// CameraInputController: turns the player's pan and zoom input into camera movement during a level. It
// keeps one of two bounds controllers current according to the level state (the building one in the
// building and end states, the simulation one while the run plays), pans and zooms through it, scrolls at
// the screen's edges, and focuses the camera on view points through the camera mover. The level's extent
// spans the active boundary markers. Main thread only.
#include "Game/Bridge/BridgeController.h"
#include "Game/Camera/CameraBoundsController.h"
#include "Game/Camera/FrameRateController.h"
#include "Game/Camera/GameCamera.h"
#include "Game/Camera/InputGates/CameraInputGate.h"
#include "Game/Camera/InputGates/CameraInputOverride.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/PointerInputController.h"
#include "Game/LevelState/RunFinishDetector.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
class TutorialPermissions;
class CameraMover;
class CameraViewPoint;

class CameraInputController final : public StateListenerBehaviour
{
    SCRIPT_CLASS(CameraInputController, StateListenerBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();

    void OnZoomed(float amount) { HandleZoom(false, amount); }
    void OnPanned(QuarnEngine::Vector2 position, QuarnEngine::Vector2 delta) { HandlePan(false, position, delta); }
    void OnRunFinished();
    void OnStateEvent2(LevelState previous, LevelState state) override;

    // The level's extent into the bounds controllers (the building one unless it shows the default area).
    void UpdateAreas();
    // The smallest rectangle holding the active boundary markers' positions; none raises the class
    // library's empty-sequence failure.
    static QuarnEngine::Rect LevelExtent();
    void FocusDefault();
    void FocusIndex(int32_t index);
    void FocusOn(Ref<CameraViewPoint> point);
    void FocusOnPosition(float x, float y, float size);

    void HandleZoom(bool force, float amount);
    void HandlePan(bool force, QuarnEngine::Vector2 position, QuarnEngine::Vector2 delta);
    void Update() { UpdateEdgeScroll(); }
    void UpdateEdgeScroll();
    // The edge scroll of one frame for a mouse position on a screen of that size.
    void UpdateEdgeScroll(QuarnEngine::Vector2 mouse, QuarnEngine::Vector2 screen, float deltaTime);

    Ref<CameraBoundsController> get_CurrentBounds() { return currentBounds; }
    void set_CurrentBounds(Ref<CameraBoundsController> value);
    bool get_lastMoveForced() const { return lastMoveForced; }
    void set_lastMoveForced(bool value) { lastMoveForced = value; }

    float zoomSpeed = 1.0f;
    float edgeScrollAcceleration = 1.0f;
    float edgeScrollMaxSpeed = 1.0f;
    bool panEnabled = true;
    QuarnEngine::Rect defaultArea{-230.0f, -140.0f, 460.0f, 280.0f};
    Ref<CameraBoundsController> buildingBounds;
    Ref<CameraBoundsController> simulationBounds;
    Ref<BridgeController> levelController;
    Ref<CameraInputGate> inputGate;
    Ref<Brenvik::GameCamera> gameCamera;
    Ref<CameraInputOverride> interactionOverride;
    Ref<FrameRateController> frameRateController;
    Ref<RunFinishDetector> runFinishDetector;
    Ref<PointerInputController> pointerInput;
    Ref<EditorInteractionState> buildingInteraction;
    Ref<InputModeController> deviceTracker;
    // Permission 14 lets the player zoom, 15 pan.
    Ref<TutorialPermissions> permissions;
    QuarnEngine::Vector2 edgeScrollVelocity{0.0f, 0.0f};
    Ref<CameraBoundsController> currentBounds;
    Ref<CameraMover> cameraMover;
    bool lastMoveForced = false;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    // Pan and zoom input waits while a building edit is pending, unless the override lets it through.
    bool IsInputBlocked();
    bool IsBuildingIdle();
    // The bounds controller's area centre in world x and y.
    QuarnEngine::Vector2 CurrentAreaCentre();

    // Whether a touch is down and the player's current input is touch.
    bool IsTouchInput();

    Ref<System::Action<>> m_RunFinishedHandler;
    Ref<ZoomHandler> m_ZoomedHandler;
    Ref<PanHandler> m_PannedHandler;
};
} // namespace Brenvik
