#include "Game/Camera/CameraCursor.h"

namespace Brenvik
{
QuarnEngine::Vector2 CameraCursor::ScreenPosition()
{
    return QuarnEngine::Vector2{0.0f, 0.0f};
}

void CameraCursor::PulseForCameraMove()
{
}

void CameraCursor::MovePointerBy(QuarnEngine::Vector2 delta)
{
}
} // namespace Brenvik
