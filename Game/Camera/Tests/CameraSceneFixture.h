#pragma once
// Camera scenes for the camera's tests, built in code: a screen of the test's size (no display; the
// engine camera's pixel rectangle and matrices follow it), and a camera rig on one object (the engine
// camera, the projection controller, the view controller's zoom and the game camera) at (0, 0, z),
// initialised over a few frames. What a test made is destroyed after it. The scene sits on a scene
// fixture of the test's (CameraScene<Base>): the simulation scene alone (CameraSceneFixture), or the
// pointer scene, whose level state, cursor and shared pointer position the camera then uses.
#include "Game/Camera/CameraInputController.h"
#include "Game/Camera/CameraMover.h"
#include "Game/Camera/GameCamera.h"
#include "Game/Camera/WholeAreaCameraBounds.h"
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Game/Input/VirtualPointer.h"
#include "Game/Tests/BuildingInputTestScripts.h"
#include "Game/Tests/PointerSceneFixture.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"

#include <functional>

namespace GameTests
{
template <class Base> class CameraScene : public Base
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // The screen size the cameras fill; ChangeScreen also announces the change, as the screen does.
    static void SetScreen(float width, float height);
    void ChangeScreen(float width, float height);
    // The rig; extra adds more components before it wakes.
    Ref<QuarnEngine::GameObject> MakeCameraRig(float z, float fieldOfView,
                                               const std::function<void(QuarnEngine::GameObject&)>& extra = {});
    void RunFrames(int count);
    // A level scene's camera on a screen of that size at z -10 with a 90 degree lens (half-height 10 on
    // the plane): the level state, the camera's flags and frame-rate controller, whole-area bounds for
    // building and for the simulation on children of the rig, the mover and the input controller. The
    // base's level state, cursor and shared pointer position serve when it has them.
    void MakeControlRig(float width, float height);
    // An active boundary marker at (x, y).
    void MakeBoundaryMarker(float x, float y);

    Ref<QuarnEngine::GameObject> m_Rig;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<OstrevanAudio::CameraProjectionController> m_Projection;
    Ref<Brenvik::CameraViewController> m_View;
    Ref<Brenvik::GameCamera> m_GameCamera;
    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<Brenvik::CameraInputController> m_Input;
    Ref<Brenvik::CameraMover> m_Mover;
    Ref<Brenvik::CameraBoundsController> m_BuildingBounds;
    Ref<Brenvik::CameraBoundsController> m_SimulationBounds;
    Ref<Brenvik::CameraInputGate> m_Gate;
    Ref<Brenvik::TutorialPermissions> m_Permissions;
    Ref<TestCursor> m_Cursor;
    Ref<Brenvik::VirtualPointer> m_Pointer;

private:
    void* m_PreviousSource = nullptr;
};

using CameraSceneFixture = CameraScene<SimulationSceneFixture>;
extern template class CameraScene<SimulationSceneFixture>;
extern template class CameraScene<PointerSceneFixture>;
} // namespace GameTests
