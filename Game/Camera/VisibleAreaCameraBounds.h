#pragma once
// VisibleAreaCameraBounds: measures the visible part of the game plane by casting screen rays (through the
// projection controller, which knows the zoomed projection) from the two left screen corners and the
// screen centre onto the world plane, and lets the camera roam where that view stays inside the area.
// Main thread only.
#include "Game/Camera/CameraBoundsController.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"

namespace Brenvik
{
class VisibleAreaCameraBounds final : public CameraBoundsController
{
    SCRIPT_CLASS(VisibleAreaCameraBounds, CameraBoundsController)

public:
    void UpdateClampArea() override;
    QuarnEngine::Vector2 GetOffset() override { return QuarnEngine::Vector2{0.0f, 0.0f}; }
    Ref<System::Object> OnInitialize() override;

    QuarnEngine::Rect viewRect{};
    Ref<OstrevanAudio::CameraProjectionController> projectionAdjuster;

private:
    QuarnEngine::Vector3 PlanePointAt(float x, float y);
};
} // namespace Brenvik
