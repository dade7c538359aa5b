#pragma once
// WholeAreaCameraBounds: the camera position may roam only where the whole view (the zoom's half-height
// and the camera's aspect) stays inside the area; an axis where the area is smaller than the view pins
// the position to the area's centre. Main thread only.
#include "Game/Camera/CameraBoundsController.h"

namespace Brenvik
{
class WholeAreaCameraBounds final : public CameraBoundsController
{
    SCRIPT_CLASS(WholeAreaCameraBounds, CameraBoundsController)

public:
    void UpdateClampArea() override;
    QuarnEngine::Vector2 GetOffset() override { return QuarnEngine::Vector2{0.0f, 0.0f}; }
};
} // namespace Brenvik
