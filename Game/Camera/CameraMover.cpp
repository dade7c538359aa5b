/*
 * Steps the camera toward a target position and a target size in two coroutines that can run side
 * by side and share one forced-move flag on the input controller. MoveTo and ZoomTo store the
 * target, end the running routine of their kind and start another, unless a move has zero
 * duration. Each routine ends on arrival or, from its second pass on, when it finds the flag
 * cleared. Position steps go straight to the game camera, zoom steps through the input
 * controller's HandleZoom.
 */
#include "Game/Camera/CameraMover.h"

#include "Game/Camera/CameraCursor.h"
#include "Game/Camera/CameraInputController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Time.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Vector2;

namespace CameraMoverValues
{
// Compared with a squared distance, so a move ends within 0.1 units of its target; the camera is
// left there, not snapped onto it.
constexpr float kArrivedSquared = 0.01f;
constexpr float kZoomArrived = 0.01f;
constexpr float kMaxSpeed = 1000.0f;
} // namespace CameraMoverValues

Ref<System::Object> CameraMover::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> CameraMover::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of4(Ostrevan::ExtendedBehaviour::OnInitialize(), ResolveComponent<CameraViewController>(this, zoom),
                                       ResolveComponent<Brenvik::GameCamera>(this, gameCamera),
                                       ResolveComponent<FrameRateController>(this, frameRateController));
    inputController = get_gameObject()->GetComponent<CameraInputController>();
}

void CameraMover::MoveTo(float x, float y, float duration)
{
    targetPosition = Vector2{x, y};
    if (moveRoutine)
        moveRoutine->Finish();
    if (duration != 0.0f)
        moveRoutine = StartRoutine(MoveRoutine(duration));
    else
        gameCamera->SetPosition(x, y);
}

void CameraMover::ZoomTo(float size, float duration)
{
    targetSize = QuarnEngine::Mathf::Clamp(size, zoom->minHalfHeight, zoom->maxHalfHeight);
    if (zoomRoutine)
        zoomRoutine->Finish();
    zoomRoutine = StartRoutine(ZoomRoutine(duration));
}

bool CameraMover::StillForced()
{
    return inputController->get_lastMoveForced();
}

Ref<System::Collections::IEnumerator> CameraMover::MoveRoutine(float smoothTime)
{
    co_yield nullptr;
    Vector2 velocity{0.0f, 0.0f};
    for (bool first = true;; first = false)
    {
        // The flag may still be false from the player's last move, so the first pass skips the
        // check; later passes rely on the flag set below.
        if (!first && !StillForced())
            co_return;
        const Vector2 current = gameCamera->Position();
        const Vector2 offset = targetPosition - current;
        if (offset.x * offset.x + offset.y * offset.y < CameraMoverValues::kArrivedSquared)
            co_return;
        const Vector2 next = Vector2::SmoothDamp(current, targetPosition, velocity, smoothTime, CameraMoverValues::kMaxSpeed,
                                                 QuarnEngine::Time::get_deltaTime());
        gameCamera->SetPosition(next.x, next.y);
        inputController->set_lastMoveForced(true);
        frameRateController->NotifyActivity(true);
        CameraCursor::PulseForCameraMove();
        co_yield nullptr;
    }
}

Ref<System::Collections::IEnumerator> CameraMover::ZoomRoutine(float smoothTime)
{
    // The routine works in factors of the base half-height: a target of 30 over a base of 20 gives
    // 1.5.
    const float targetFactor = targetSize / zoom->get_BaseHalfHeight();
    float velocity = 0.0f;
    for (bool first = true;; first = false)
    {
        if (!first && !StillForced())
            co_return;
        const float factor = zoom->get_Zoom();
        if (std::fabs(targetFactor - factor) < CameraMoverValues::kZoomArrived)
            co_return;
        const float next = QuarnEngine::Mathf::SmoothDamp(factor, targetFactor, velocity, smoothTime);
        // The factor change is divided by zoomSpeed before it is handed on, 0.1 at speed 2 going
        // in as 0.05, so zoomSpeed must not be zero.
        inputController->HandleZoom(true, (next - factor) / inputController->zoomSpeed);
        CameraCursor::PulseForCameraMove();
        co_yield nullptr;
    }
}
} // namespace Brenvik
