#pragma once
// CameraMover: moves the camera smoothly to a position and zooms it to a view size, as two independent
// damped routines; each gives way as soon as the player takes the camera over (the input controller's
// last move no longer forced), and a new move or zoom replaces only the running one of its kind. The
// bounds controller clamps the camera every frame meanwhile. Main thread only.
#include "Game/Camera/FrameRateController.h"
#include "Game/Camera/GameCamera.h"
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Vector2.h"

namespace Brenvik
{
class CameraInputController;

class CameraMover final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CameraMover, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // Duration 0 places the camera at once; else a move routine damps it there.
    void MoveTo(float x, float y, float duration);
    // The size is clamped to the zoom's limits; a zoom routine starts for any duration.
    void ZoomTo(float size, float duration);

    Ref<CameraInputController> inputController;
    Ref<CameraViewController> zoom;
    Ref<Brenvik::GameCamera> gameCamera;
    Ref<FrameRateController> frameRateController;
    QuarnEngine::Vector2 targetPosition{0.0f, 0.0f};
    float targetSize = 0.0f;
    Ref<Ostrevan::RoutineHandle> moveRoutine;
    Ref<Ostrevan::RoutineHandle> zoomRoutine;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    Ref<System::Collections::IEnumerator> MoveRoutine(float smoothTime);
    Ref<System::Collections::IEnumerator> ZoomRoutine(float smoothTime);
    // Whether a routine past its first step still has the camera (the player has not taken it over).
    bool StillForced();
};
} // namespace Brenvik
